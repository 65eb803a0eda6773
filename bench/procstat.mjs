// Process figures for the benchmarks, read from /proc: CPU time and resident memory of
// a process tree, and the run's own display server.
import fs from 'node:fs';
import { descendants } from '../tests/e2e/harness.mjs';

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

function readStat(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

/** CPU seconds (user + system) a process has used so far; 0 when it is gone. */
export function cpuSeconds(pid) {
  const f = readStat(pid);
  if (!f) return 0;
  // Fields 14 and 15 of /proc/PID/stat (utime, stime), counted from the state (field 3).
  return (Number(f[11]) + Number(f[12])) / TICKS_PER_SECOND;
}

/** CPU seconds of the children a process has already reaped (they leave the tree). */
export function reapedChildrenSeconds(pid) {
  const f = readStat(pid);
  return f ? (Number(f[13]) + Number(f[14])) / TICKS_PER_SECOND : 0;
}

/** The process and all its descendants. */
export function tree(pid) {
  return [pid, ...descendants(pid)];
}

/** Resident memory of a process in MiB (0 when it is gone). */
export function rssMiB(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const kb = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
    return kb / 1024;
  } catch {
    return 0;
  }
}

export function treeRssMiB(pid) {
  return tree(pid).reduce((sum, p) => sum + rssMiB(p), 0);
}

/**
 * The X server of this run: the Xvfb process started by tests/e2e/run.sh, known by the
 * run's temporary folder in its environment.
 */
export function displayServerPid() {
  const marker = `E2E_TMP=${process.env.E2E_TMP}`;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'Xvfb') continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(marker)) return Number(entry);
    } catch { /* gone or not ours */ }
  }
  return null;
}

/**
 * CPU seconds used by the tree under `pid` (and the `extra` processes) over `ms`
 * milliseconds. Processes that start meanwhile count from their start; children that
 * end meanwhile count through the root's figures for reaped children.
 */
export async function cpuOver(pid, ms, extra = []) {
  const sample = () => {
    const m = new Map();
    for (const p of [...tree(pid), ...extra]) m.set(p, cpuSeconds(p));
    m.set('reaped', reapedChildrenSeconds(pid));
    return m;
  };
  const before = sample();
  const t0 = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, ms));
  const after = sample();
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  let used = 0;
  for (const [p, cpu] of after) used += cpu - (before.get(p) ?? 0);
  return { cpu: used, seconds, perMinute: (used / seconds) * 60, percentOfCore: (used / seconds) * 100 };
}
