select id, name, date_reg
  from company
 order by id;
