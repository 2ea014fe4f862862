// The filter benchmark's column-engine peer: DuckDB in memory on one thread.
//
//   node bench/duckdb/filters.mjs RECORDS.csv
//
// Loads the records query_bench wrote (id,year,code,title,born with a header
// line) into an in-memory table and times the benchmark's three filters as
// counts, ILIKE standing for the engine's LIKE, which ignores case. Each
// query runs until it has taken half a second, at least five times; one line
// per filter: "name records real_ms cpu_ms", the means per run. CPU time is
// the process's, which on one thread is the query's.
import { DuckDBInstance } from '@duckdb/node-api';

const csv = process.argv[2];
if (!csv) {
  console.error('usage: node filters.mjs RECORDS.csv');
  process.exit(1);
}

const filters = [
  ['like', "title ILIKE '%ab%'"],
  ['range', 'year >= 1990 AND year < 2000'],
  ['both', "title ILIKE '%ab%' AND year >= 1990 AND year < 2000"],
];

const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await instance.connect();
const quoted = csv.replaceAll("'", "''");
await connection.run(
  `CREATE TABLE t AS SELECT * FROM read_csv('${quoted}', header = true, ` +
    `columns = {'id': 'INTEGER', 'year': 'INTEGER', 'code': 'VARCHAR', 'title': 'VARCHAR', 'born': 'INTEGER'})`);

for (const [name, where] of filters) {
  const sql = `SELECT count(*) FROM t WHERE ${where}`;
  await connection.runAndReadAll(sql);  // warm-up
  let runs = 0;
  let count = 0;
  const startCpu = process.cpuUsage();
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (runs < 5 || elapsed < 500000000n) {
    const reader = await connection.runAndReadAll(sql);
    count = Number(reader.getRows()[0][0]);
    ++runs;
    elapsed = process.hrtime.bigint() - start;
  }
  const cpu = process.cpuUsage(startCpu);
  const realMs = Number(elapsed) / 1e6 / runs;
  const cpuMs = (cpu.user + cpu.system) / 1e3 / runs;
  console.log(`${name} ${count} ${realMs.toFixed(3)} ${cpuMs.toFixed(3)}`);
}
