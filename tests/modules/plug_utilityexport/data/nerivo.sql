-- The upload procedures for the module's test, on the tables of scripts/demo/utility.sql
-- (loaded first), scripted: each call logs its arguments in call_log ("|" between them,
-- NULL for a null) and answers with the next unused row of call_script for its procedure
-- (code, text, record id, or a raised error when raise_error is set); without one it answers
-- code 0 and the record id 1000 + the call's number in call_log.

CREATE TABLE call_log (
    seq INT AUTO_INCREMENT PRIMARY KEY,
    procedure_name VARCHAR(64),
    arguments TEXT
);

CREATE TABLE call_script (
    seq INT AUTO_INCREMENT PRIMARY KEY,
    procedure_name VARCHAR(64),
    err_code INT,
    err_text VARCHAR(255),
    record_id BIGINT NULL,
    raise_error TINYINT NOT NULL DEFAULT 0,
    used TINYINT NOT NULL DEFAULT 0
);

DELIMITER $$

CREATE PROCEDURE scripted_answer(IN p_procedure VARCHAR(64), OUT p_code INT, OUT p_text VARCHAR(255),
                                 OUT p_id BIGINT)
BEGIN
    DECLARE v_seq INT DEFAULT NULL;
    DECLARE v_raise TINYINT DEFAULT 0;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_seq = NULL;
    SELECT seq, err_code, err_text, record_id, raise_error INTO v_seq, p_code, p_text, p_id, v_raise
        FROM call_script WHERE procedure_name = p_procedure AND used = 0 ORDER BY seq LIMIT 1;
    IF v_seq IS NULL THEN
        SET p_code = 0, p_text = '', p_id = 1000 + (SELECT MAX(seq) FROM call_log);
    ELSE
        UPDATE call_script SET used = 1 WHERE seq = v_seq;
        IF v_raise <> 0 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = p_text;
        END IF;
    END IF;
END$$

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
    INSERT INTO call_log (procedure_name, arguments) VALUES ('insert_indications',
        CONCAT_WS('|', IFNULL(p_account, 'NULL'), IFNULL(p_date, 'NULL'),
                  IFNULL(p_meter1, 'NULL'), IFNULL(p_value1, 'NULL'), IFNULL(p_meter2, 'NULL'), IFNULL(p_value2, 'NULL'), IFNULL(p_meter3, 'NULL'), IFNULL(p_value3, 'NULL'), IFNULL(p_meter4, 'NULL'), IFNULL(p_value4, 'NULL'), IFNULL(p_meter5, 'NULL'), IFNULL(p_value5, 'NULL'), IFNULL(p_meter6, 'NULL'), IFNULL(p_value6, 'NULL'), IFNULL(p_meter7, 'NULL'), IFNULL(p_value7, 'NULL'), IFNULL(p_meter8, 'NULL'), IFNULL(p_value8, 'NULL')));
    CALL scripted_answer('insert_indications', p_err_code, p_err_text, p_id);
END$$

CREATE PROCEDURE insert_pwtm_indication(OUT p_id BIGINT, OUT p_err_code INT, OUT p_err_text VARCHAR(255),
    IN p_meter BIGINT, IN p_date VARCHAR(10), IN p_value INT)
BEGIN
    INSERT INTO call_log (procedure_name, arguments) VALUES ('insert_pwtm_indication',
        CONCAT_WS('|', IFNULL(p_meter, 'NULL'), IFNULL(p_date, 'NULL'), IFNULL(p_value, 'NULL')));
    CALL scripted_answer('insert_pwtm_indication', p_err_code, p_err_text, p_id);
END$$

DELIMITER ;
