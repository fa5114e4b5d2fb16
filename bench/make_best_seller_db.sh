#!/usr/bin/env bash
# bench/make_best_seller_db.sh OUT.fdb [TILL_LINES] [running|daily] [numeric|double|dialect1]:
# a database with one best
# seller, B0001, that has TILL_LINES till lines (1 000 000 by default) over
# 3 907 days, a couple of thousand documents of the other movement classes,
# and a second product with till lines of its own on the same days. The rows
# are made by the server itself (EXECUTE BLOCK): a script of a million INSERT
# statements would take many minutes to load. The same arguments always give
# the same rows. An existing OUT.fdb is never overwritten. Sale numbers run on
# through the days (running, the default) or start from 1 every day (daily).
# The till price is NUMERIC(15,2) (numeric, the default), DOUBLE PRECISION
# (double), or the whole database is SQL dialect 1 (dialect1), where every
# NUMERIC is a double.
set -euo pipefail
out=$1
lines=${2:-1000000}
days=3907
numbering=${3:-running}
price=${4:-numeric}
# FLOOR keeps the divisions whole in either dialect.
case $numbering in
    running) sale_no="FLOOR(:i / 3) + 1" ;;
    daily) sale_no="FLOOR((:i - FLOOR(:d * $lines / $days)) / 3) + 1" ;;
    *) echo "$0: numbering is running or daily" >&2; exit 2 ;;
esac
dialect=3
case $price in
    numeric|double) ;;
    dialect1) dialect=1 ;;
    *) echo "$0: the price is numeric, double or dialect1" >&2; exit 2 ;;
esac
schema=$(dirname "$0")/../demo/schema.sql
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
if [ -e "$out" ]; then
    echo "$0: $out exists; not overwriting it" >&2
    exit 1
fi
created=
cleanup() {
    local status=$?
    if [ $status -ne 0 ] && [ -n "$created" ]; then rm -f "$out"; fi
    exit $status
}
trap cleanup EXIT

run_isql() {
    local log
    log=$(isql-fb -q -bail -sql_dialect "$dialect" "$@" 2>&1) || { echo "$log" >&2; return 1; }
    if grep -q 'Statement failed\|SQLSTATE' <<<"$log"; then echo "$log" >&2; return 1; fi
}

quoted=${out//\'/\'\'}
printf "SET SQL DIALECT %s;\nCREATE DATABASE '%s' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;\n" "$dialect" "$quoted" | run_isql
created=yes
gfix -write async -user SYSDBA "$out"
run_isql -u SYSDBA "$out" -i "$schema"
if [ "$price" = double ]; then
    printf 'ALTER TABLE POS_SUB DROP U_PRICE;\nALTER TABLE POS_SUB ADD U_PRICE DOUBLE PRECISION;\n' | run_isql -u SYSDBA "$out"
fi

# Day d (0 .. days-1) is the date 1997/01/01 + d. Sale numbers run up through
# the days or start again every day; either way they sort differently as text
# and as numbers (9 < 10) on some days.
run_isql -u SYSDBA "$out" <<SQL
INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST)
VALUES ('B0001', 'best seller', 300, 150, 0, 150);
INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST)
VALUES ('B0002', 'other', 120, 60, 0, 60);
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P01', 'supplier');
INSERT INTO CUSTOMER (CUST_ID, CUST_NAME) VALUES ('C01', 'customer');
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE d INTEGER;
  DECLARE dd DATE;
  DECLARE dt VARCHAR(10);
BEGIN
  WHILE (i < $lines) DO
  BEGIN
    d = FLOOR(i * $days / $lines);
    dd = DATEADD(d DAY TO CAST('1997-01-01' AS DATE));
    dt = EXTRACT(YEAR FROM dd) || '/' || LPAD(EXTRACT(MONTH FROM dd), 2, '0') || '/' || LPAD(EXTRACT(DAY FROM dd), 2, '0');
    INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, SAL_QTY, U_PRICE, AMT)
    VALUES (:dt, $sale_no, MOD(:i, 3) + 1, 'S0' || MOD(:d, 3), 'B0001', MOD(:i * 7, 3) + 1,
            IIF(MOD(:i, 10) = 0, 270, 300), (MOD(:i * 7, 3) + 1) * IIF(MOD(:i, 10) = 0, 270, 300));
    IF (MOD(i, 25) = 0) THEN
      INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, SAL_QTY, U_PRICE, AMT)
      VALUES (:dt, :i / 3 + 1, 9, 'S0' || MOD(:d, 3), 'B0002', 1, 120, 120);
    i = i + 1;
  END
  i = 0;
  WHILE (i < 2000) DO
  BEGIN
    dd = DATEADD(FLOOR(i * $days / 2000) DAY TO CAST('1997-01-01' AS DATE));
    dt = EXTRACT(YEAR FROM dd) || '/' || LPAD(EXTRACT(MONTH FROM dd), 2, '0') || '/' || LPAD(EXTRACT(DAY FROM dd), 2, '0');
    IF (MOD(i, 2) = 0) THEN
    BEGIN
      INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IN' || :i, 'P01', 'supplier');
      INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE)
      VALUES ('IN' || :i, :dt, 'IN', '000000-000000 000', 'B0001', 600, 0, 150);
    END
    ELSE
    BEGIN
      INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('SA' || :i, 'C01', 'customer');
      INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE)
      VALUES ('SA' || :i, :dt, 'SA', '000000-000000 000', 'B0001', 12, 0, 280);
    END
    IF (MOD(i, 4) = 1) THEN
      INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('B0001', :dt, 0, 2);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
gfix -write sync -user SYSDBA "$out"
echo "$out: done"
