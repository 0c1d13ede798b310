-- Runs against the DB2 sample database through its CLI library.
select count(*) from BENCH.ORDERS;
