-- The demo's utility database, on the tables of scripts/demo/utility.sql (loaded first):
-- the accounts and water meters of the sample house "г. Тула, ул. Ленина, д. 5" as the
-- stand-in server's sample readings name them, and upload procedures that keep what they
-- are sent in received_indications and answer each call with a new record whose status
-- reads "Внесено в БД НРВ." (2).

INSERT INTO personal_accounts (id, account, houseguid, flat) VALUES
    (1, 'ЛС-1001-01', 'a1b2c3d4-0001-4f00-9000-000000001001', '1'),
    (2, 'ЛС-1001-02', 'a1b2c3d4-0001-4f00-9000-000000001001', '2');

-- Unit 1 is cold water, 2 hot water.
INSERT INTO watermeters (watermeter_id, watermeter_unit, watermeter_factory_number, personal_account_id) VALUES
    (7001, 1, '12345678', 1),
    (7002, 2, '12345679', 1),
    (7003, 1, '12345690', 2);

CREATE TABLE received_indications (
    seq INT AUTO_INCREMENT PRIMARY KEY,
    record_id BIGINT,
    account VARCHAR(32),
    reading_date VARCHAR(10),
    watermeter_id BIGINT,
    reading INT
);

DELIMITER $$

CREATE PROCEDURE insert_indications(OUT p_err_code INT, OUT p_err_text VARCHAR(255), OUT p_id BIGINT,
    IN p_account VARCHAR(32), IN p_date VARCHAR(10),
    IN p_meter1 BIGINT, IN p_value1 INT,
    IN p_meter2 BIGINT, IN p_value2 INT,
    IN p_meter3 BIGINT, IN p_value3 INT,
    IN p_meter4 BIGINT, IN p_value4 INT,
    IN p_meter5 BIGINT, IN p_value5 INT,
    IN p_meter6 BIGINT, IN p_value6 INT,
    IN p_meter7 BIGINT, IN p_value7 INT,
    IN p_meter8 BIGINT, IN p_value8 INT)
BEGIN
    SET p_err_code = 0, p_err_text = '';
    SET p_id = (SELECT IFNULL(MAX(id), 0) + 1 FROM indication_statuses);
    INSERT INTO received_indications (record_id, account, reading_date, watermeter_id, reading)
        SELECT p_id, p_account, p_date, meter, reading FROM (
            SELECT p_meter1 AS meter, p_value1 AS reading UNION ALL SELECT p_meter2, p_value2
            UNION ALL SELECT p_meter3, p_value3 UNION ALL SELECT p_meter4, p_value4
            UNION ALL SELECT p_meter5, p_value5 UNION ALL SELECT p_meter6, p_value6
            UNION ALL SELECT p_meter7, p_value7 UNION ALL SELECT p_meter8, p_value8) AS sent
        WHERE meter IS NOT NULL;
    INSERT INTO indication_statuses VALUES (p_id, 2, '', 2, '');
END$$

CREATE PROCEDURE insert_pwtm_indication(OUT p_id BIGINT, OUT p_err_code INT, OUT p_err_text VARCHAR(255),
    IN p_meter BIGINT, IN p_date VARCHAR(10), IN p_value INT)
BEGIN
    SET p_err_code = 0, p_err_text = '';
    SET p_id = (SELECT IFNULL(MAX(id), 0) + 1 FROM pwtm_indications);
    INSERT INTO received_indications (record_id, reading_date, watermeter_id, reading)
        VALUES (p_id, p_date, p_meter, p_value);
    INSERT INTO pwtm_indications VALUES (p_id, 2, '');
END$$

DELIMITER ;
