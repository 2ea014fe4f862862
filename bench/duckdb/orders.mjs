// The ordering benchmark's column-engine peer: DuckDB in memory on one thread.
//
//   node bench/duckdb/orders.mjs RECORDS.csv
//
// Loads the records order_bench wrote (regn,title,kol,dreg,price with a
// header line; dreg an ISO date) into an in-memory table and times each
// ordering as the materialised list of record numbers in that order
// (CREATE TEMP TABLE s AS SELECT regn FROM t ORDER BY ...), lower() standing
// for the engine's order that ignores case. Each runs until it has taken
// half a second, at least three times; one line per ordering:
// "name real_ms cpu_ms", the means per run. CPU time is the process's, which
// on one thread is the query's.
import { DuckDBInstance } from '@duckdb/node-api';

const csv = process.argv[2];
if (!csv) {
  console.error('usage: node orders.mjs RECORDS.csv');
  process.exit(1);
}

const orders = [
  ['title', 'title'],
  ['nocase', 'lower(title)'],
  ['kol', 'kol'],
  ['dreg', 'dreg'],
  ['kol_title', 'kol, title'],
];

const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await instance.connect();
const quoted = csv.replaceAll("'", "''");
await connection.run(
  `CREATE TABLE t AS SELECT * FROM read_csv('${quoted}', header = true, quote = '"', ` +
    `columns = {'regn': 'INTEGER', 'title': 'VARCHAR', 'kol': 'INTEGER', 'dreg': 'DATE', 'price': 'DOUBLE'})`);

for (const [name, order] of orders) {
  const sql = `CREATE OR REPLACE TEMP TABLE s AS SELECT regn FROM t ORDER BY ${order}`;
  await connection.run(sql);  // warm-up
  let runs = 0;
  const startCpu = process.cpuUsage();
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (runs < 3 || elapsed < 500000000n) {
    await connection.run(sql);
    ++runs;
    elapsed = process.hrtime.bigint() - start;
  }
  const cpu = process.cpuUsage(startCpu);
  const realMs = Number(elapsed) / 1e6 / runs;
  const cpuMs = (cpu.user + cpu.system) / 1e3 / runs;
  console.log(`${name} ${realMs.toFixed(3)} ${cpuMs.toFixed(3)}`);
}
