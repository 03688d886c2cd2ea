-- The part of the water utility's database the readings upload uses: accounts and meters
-- it looks up, and the status tables it reads back. The demo (scripts/run.sh) loads it with
-- scripts/demo/utility-sample.sql; the module's test with procedures of its own.

CREATE TABLE personal_accounts (
    id BIGINT PRIMARY KEY,
    account VARCHAR(32),
    houseguid VARCHAR(64),
    flat VARCHAR(16)
);

CREATE TABLE watermeters (
    watermeter_id BIGINT PRIMARY KEY,
    watermeter_unit INT,
    watermeter_factory_number VARCHAR(32),
    personal_account_id BIGINT
);

CREATE TABLE pwtm_watermeters (
    watermeter_id BIGINT,
    watermeter_factory_number VARCHAR(32),
    fias VARCHAR(64)
);

CREATE TABLE indication_statuses (
    id BIGINT,
    wtm_cold_status INT,
    wtm_cold_error_text VARCHAR(255),
    wtm_hot_status INT,
    wtm_hot_error_text VARCHAR(255)
);

CREATE TABLE pwtm_indications (
    id BIGINT,
    status INT,
    diagnostics VARCHAR(255)
);
