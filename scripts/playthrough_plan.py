#!/usr/bin/env python3
# Plans the four-seat part of the playthrough's second run
# (tests/e2e/playthrough_end.txt) again after a change moved it: keeps the
# script's lines before frame START (the road to the four-seat table), then
# one decision at a time runs the release program headless from frame 1 as
# the test does (the first run's slot and system file under the story's
# progress, seed 3) and answers the first deal window not yet answered with
# a click on "おまかせ" (850, 268), 20 frames after it opens; the computer
# plays the seat to the hand's end (any press in the hand takes it back).
# Where the run stands still, Return. It stops at the four-seat match's
# final ranking and prints its frame; the lines after the match (the result
# screen's decide, the menu bar, the gallery) and the test's shots are moved
# by hand from there. The state is kept in OUT.json, so a stopped run goes on.
#
# Usage: scripts/playthrough_plan.py BUILD_DIR WORK_DIR OUT [START]
#   BUILD_DIR: a release build (tav, tav_demodata, mksave, mksysfile);
#   WORK_DIR: a scratch folder (a tmpfs is fastest); OUT: the lines planned
#   (the prefix and the four-seat part); START: default 3770.
import json, os, re, shutil, subprocess, sys

from plan_lib import log_on_voices_off, play

BUILD, WORK, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
START = int(sys.argv[4]) if len(sys.argv) > 4 else 3770
SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
GAME = os.path.join(WORK, 'game')
STATE = OUT + '.json'


def run(script, seed, frames):
    return play(WORK, GAME, seed, frames, script, TAV_WATCHDOG='1500')


# The game folder, and the first run's slot and system file (made once).
os.makedirs(WORK, exist_ok=True)
part1 = os.path.join(WORK, 'part1')
if not os.path.exists(os.path.join(part1, 'slot.sav')):
    shutil.rmtree(GAME, ignore_errors=True)
    subprocess.run([BUILD + '/tav_demodata', GAME], check=True, stdout=subprocess.DEVNULL)
    for d in ('config', 'runtime', 'part1'):
        os.makedirs(os.path.join(WORK, d), exist_ok=True)
    shutil.copy(BUILD + '/tav', os.path.join(GAME, 'tav'))
    sysf = os.path.join(GAME, 'TAV_SYS.SAV')
    subprocess.run([BUILD + '/mksysfile', sysf, '--preset'], check=True, stdout=subprocess.DEVNULL)
    log_on_voices_off(sysf)
    run(os.path.join(SRC, 'tests/e2e/playthrough.txt'), 1, 5300)
    shutil.copy(sysf, os.path.join(part1, 'sys.sav'))
    subprocess.run([BUILD + '/mksave', '--story-progress', os.path.join(GAME, 'TAV_001.SAV'),
                    os.path.join(part1, 'slot.sav')], check=True, stdout=subprocess.DEVNULL)

prefix = [l for l in open(os.path.join(SRC, 'tests/e2e/playthrough_end.txt')).read().split('\n')
          if l.startswith('dialog') or (l[:1].isdigit() and int(l.split()[0]) < START)]
st = {'lines': [], 'last': START - 50, 'horizon': 3000}
if os.path.exists(STATE):
    st = json.load(open(STATE))


def save():
    json.dump(st, open(STATE, 'w'))
    with open(OUT, 'w') as f:
        f.write('\n'.join(prefix + st['lines']) + '\n')


while True:
    last_key = max([int(l.split()[0]) for l in st['lines']] + [START])
    frames = max(st['last'], last_key) + st['horizon']
    save()
    shutil.copy(os.path.join(part1, 'slot.sav'), os.path.join(GAME, 'TAV_001.SAV'))
    shutil.copy(os.path.join(part1, 'sys.sav'), os.path.join(GAME, 'TAV_SYS.SAV'))
    log = run(os.path.abspath(OUT), 3, frames)
    tr = [l for l in log if l.startswith('trace ')]
    finals = [l for l in tr if re.search(r'draw state 42[12] final', l)]
    if len(finals) >= 2:
        print('the four-seat match ends:', finals[1])
        break
    deals = [int(m.group(1)) for m in (re.match(r'window (\d+) kind 1:', l) for l in log)
             if m and int(m.group(1)) > st['last'] + 1]
    if deals:
        st['lines'] += ['%d move 850 268' % (deals[0] + 20), '%d click left' % (deals[0] + 22)]
        st['last'], st['horizon'] = deals[0], 3000
        print('deal window', deals[0])
    else:
        lastf = int(tr[-1].split()[1]) if tr else 0
        if frames - lastf < 600 and st['horizon'] < 4000:
            st['horizon'] += 900
            continue
        f = max(lastf, last_key) + 30
        st['lines'] += ['%d press Return' % f]
        st['last'], st['horizon'] = f, 3000
        print('stands still at', lastf, '-> Return at', f)
    sys.stdout.flush()
save()
