-- Runs against the SQLite target of the demo.
create table if not exists demo_log (run_at text, note text);
insert into demo_log values (datetime('now'), 'logged on to SAMPLE and the target file');
