-- The seed database: encrypted by the build under the configured database key
-- and copied into the Documents folder on first use. tbl_messageinfo and
-- tbl_weixininfo are created by their records when first needed.

-- One row per user who has logged in on this device; user_login 1 marks the current user.
CREATE TABLE tbl_userinfo (
    user_id       TEXT NOT NULL PRIMARY KEY,
    user_mobile   TEXT,
    user_password TEXT,
    user_name     TEXT,
    user_face     TEXT,
    user_auth     TEXT,
    user_auto     INTEGER,
    user_type     INTEGER,
    user_grade    TEXT,
    user_age      INTEGER,
    user_gender   TEXT,
    user_province TEXT,
    user_city     TEXT,
    user_district TEXT,
    user_street   TEXT,
    user_gold     INTEGER,
    user_coin     REAL,
    user_login    INTEGER
);

-- The version mark lives in the row with id 9527; the seed brings none.
CREATE TABLE tbl_versioninfo (
    id      INTEGER PRIMARY KEY,
    version TEXT
);
