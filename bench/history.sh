#!/usr/bin/env bash
# The history command's benchmark: builds velmorin-text in Release, writes a history of
# BENCH_RUNS runs (default 100000, four years of a player's tests over seven texts, the speed
# rising), and times "velmorin history" (the table), --csv, --plot into a PNG and into an SVG, and
# add --weak, each the median of BENCH_TIMES runs (default 5). Each figure is printed with its
# bound; the status is 1 if one misses it. BENCH_BUILD sets the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmorin-text >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exec python3 - "$build/textimport/velmorin-text" "$root/data" "$work" "${BENCH_RUNS:-100000}" \
    "${BENCH_TIMES:-5}" <<'EOF'
import datetime, os, random, statistics, subprocess, sys, time

tool, shipped, work, runs, times = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
random.seed(2026)
texts = ['一杯清茶.qv', '修表老人.qv', '古镇漫步.qv', '春节饺子.qv', '给老友信.qv', '四季轮回.qv', '夏夜星空.qv']
common = '的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学'
lines = ['start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed\n']
start = datetime.datetime(2022, 1, 1, 8, 0, 0)
for i in range(runs):
    start += datetime.timedelta(seconds=random.randint(600, 2400))
    seconds = random.choice([60, 120, 300, 600, 603, 900])
    speed = max(5, int(40 + 60 * i / runs + random.gauss(0, 8)))
    right = speed * seconds // 60
    wrong = random.randint(0, 6)
    accuracy = round(100 * right / (right + wrong)) if right + wrong else 100
    keys = '' if i % 50 == 3 else str(int((right + wrong) * random.uniform(3.2, 4.1)))
    missed = ' '.join(random.choice(common) + '/' + random.choice(common + ' /') for _ in range(wrong))
    lines.append(f'{start:%Y-%m-%d %H:%M:%S},小明,hz,{random.choice(texts)},{seconds},{right},{wrong},'
                 f'{random.randint(0, 30)},{speed},{accuracy},{keys},pinyin,{missed}\n')
with open(os.path.join(work, 'history.csv'), 'w', encoding='utf-8') as f:
    f.writelines(lines)
size = os.path.getsize(os.path.join(work, 'history.csv'))
print(f'history of {runs} runs, {size / 2**20:.1f} MiB; median of {times} runs each')

common_args = ['--folder', work, '--shipped', shipped]
cases = [
    ('velmorin history', ['history'], 0.5),
    ('velmorin history --csv', ['history', '--csv'], 0.5),
    ('velmorin history --plot FILE.png', ['history', '--plot', os.path.join(work, 'p.png')], 2.0),
    ('velmorin history --plot FILE.svg', ['history', '--plot', os.path.join(work, 'p.svg')], 2.0),
    ('velmorin add --weak --force', ['add', '--weak', '--force'], 2.0),
]
failed = False
for name, args, bound in cases:
    seconds = []
    for _ in range(times):
        began = time.perf_counter()
        done = subprocess.run([tool, args[0]] + common_args + args[1:], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, env=dict(os.environ, COLUMNS='100'))
        seconds.append(time.perf_counter() - began)
        if done.returncode != 0:
            sys.exit(f'{name}: status {done.returncode}: {done.stderr.decode()}')
    median = statistics.median(seconds)
    missed = median > bound
    failed |= missed
    print(f'{name:36s} {median * 1000:8.0f} ms   bound {bound * 1000:.0f} ms{"   MISSED" if missed else ""}')
for picture in ('p.png', 'p.svg'):
    print(f'{picture}: {os.path.getsize(os.path.join(work, picture)) / 2**20:.1f} MiB')
sys.exit(1 if failed else 0)
EOF
