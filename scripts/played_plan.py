#!/usr/bin/env python3
# Plans a TAV_INPUT script for a played demo match (two or four seats) one
# decision at a time: runs the release program headless from frame 1 with the
# script so far, reads the line log's "hand"/"window" records and answers the
# first one not yet answered (the discard that leaves the fewest tiles to
# ready, and of those the one that the most unseen tiles improve; riichi
# when offered, tsumo/ron when offered, other windows left), acknowledges a
# presentation that waits, and runs again. Slow by design (one run a
# decision); the state is kept in OUT.json, so a stopped run goes on.
#
# Usage: scripts/played_plan.py BUILD_DIR WORK_DIR OUT [DECISIONS]
#   BUILD_DIR: a release build (tav, tav_demodata, mksave, mksysfile);
#   WORK_DIR: a scratch folder (a tmpfs is fastest); OUT: the script written.
# Environment: SEED (default 1), MATCH (default 0); END=1 (four seats) ends
# the plan after the player's riichi and win with Return and Escape every 20
# frames to the match's end.
import json, os, re, subprocess, sys

from plan_lib import log_on_voices_off, play

# Shanten of a hand of tile kinds (1-9 man, 10-18 sou, 19-27 pin, 28-34 honours).

def suit_of(k):
    if k <= 9: return 0
    if k <= 18: return 1
    if k <= 27: return 2
    return 3

def shanten(kinds, melds=0):
    c = [0] * 35
    for k in kinds:
        c[k] += 1
    best = [8]
    def rec(i, m, t, p):
        while i < 35 and c[i] == 0:
            i += 1
        if i >= 35:
            mm = m + melds
            tt = min(t, 4 - mm)
            s = 8 - 2 * mm - tt - p
            if s < best[0]:
                best[0] = s
            return
        # set
        if c[i] >= 3:
            c[i] -= 3; rec(i, m + 1, t, p); c[i] += 3
        if i < 28 and i % 9 != 0 and (i % 9) <= 7 and c[i + 1] and c[i + 2] and suit_of(i) == suit_of(i + 2):
            c[i] -= 1; c[i + 1] -= 1; c[i + 2] -= 1; rec(i, m + 1, t, p); c[i] += 1; c[i + 1] += 1; c[i + 2] += 1
        if c[i] >= 2:
            if p == 0:
                c[i] -= 2; rec(i, m, t, 1); c[i] += 2
            c[i] -= 2; rec(i, m, t + 1, p); c[i] += 2
        if i < 28 and c[i + 1] and suit_of(i) == suit_of(i + 1) and i % 9 != 0:
            c[i] -= 1; c[i + 1] -= 1; rec(i, m, t + 1, p); c[i] += 1; c[i + 1] += 1
        if i < 28 and i + 2 < 28 and c[i + 2] and suit_of(i) == suit_of(i + 2) and i % 9 not in (0, 8):
            c[i] -= 1; c[i + 2] -= 1; rec(i, m, t + 1, p); c[i] += 1; c[i + 2] += 1
        c[i] -= 1; rec(i + 1, m, t, p); c[i] += 1
    rec(1, 0, 0, 0)
    s = best[0]
    if melds == 0 and len(kinds) >= 13:
        pairs = sum(1 for k in range(35) if c[k] >= 2)
        kinds_n = sum(1 for k in range(35) if c[k] >= 1)
        s = min(s, 6 - pairs + max(0, 7 - kinds_n))
    return s

def ukeire(rest, s, melds=0):
    """How many unseen tiles (of those not in `rest`) bring `rest` below shanten `s`."""
    n = 0
    for k in range(1, 35):
        have = rest.count(k)
        if have >= 4:
            continue
        if shanten(rest + [k], melds) < s:
            n += 4 - have
    return n

def discard_key(tiles, i, k):
    """The order of discards: fewest tiles to ready, then the most tiles that
    take the hand nearer, then honours before terminals before the rest."""
    rest = [kk for j, kk in tiles if j != i]
    s = shanten(rest)
    pri = 0 if k >= 28 else (1 if (k - 1) % 9 in (0, 8) else 2)
    return (s, -ukeire(rest, s), pri, -i), s

def best_discard(slots, melds=0):
    """slots: list of kinds (0 empty). Returns (slot, shanten after)."""
    tiles = [k for k in slots if k]
    best = None
    for i, k in enumerate(slots):
        if not k: continue
        rest = list(tiles); rest.remove(k)
        s = shanten(rest, melds)
        # tie-break: honours first, then terminals
        pri = 0 if k >= 28 else (1 if (k - 1) % 9 in (0, 8) else 2)
        key = (s, pri, -i)
        if best is None or key < best[0]:
            best = (key, i, s)
    return best[1], best[2]


BUILD, WORK, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
SEED = int(os.environ.get('SEED', '1'))
STATE = OUT + '.json'
GAME = os.path.join(WORK, 'game')
os.makedirs(WORK, exist_ok=True)
if not os.path.exists(os.path.join(GAME, 'tav')):
    subprocess.run([BUILD + '/tav_demodata', GAME], check=True, stdout=subprocess.DEVNULL)
    sysf = os.path.join(GAME, 'TAV_SYS.SAV')
    subprocess.run([BUILD + '/mksysfile', sysf, '--preset'], check=True, stdout=subprocess.DEVNULL)
    log_on_voices_off(sysf)
    subprocess.run([BUILD + '/mksave', 'started', os.path.join(GAME, 'TAV_002.SAV.orig')], check=True,
                   stdout=subprocess.DEVNULL)
    # the four-seat match starts from slot 1 (a slot at the menus)
    subprocess.run([BUILD + '/mksave', 'menus', os.path.join(GAME, 'TAV_001.SAV'), 'テスト'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cp', BUILD + '/tav', os.path.join(GAME, 'tav')], check=True)
    for d in ('config', 'runtime'):
        os.makedirs(os.path.join(WORK, d), exist_ok=True)
# MATCH: the demo match row (0 the two-seat played match, 2 the four-seat one).
MATCH = os.environ.get('MATCH', '0')
# Load (title row 2), slot 2 (two seats) or slot 1 (four seats).
ROAD = ['150 move 300 430', '152 click left'] + (
    ['175 move 640 90', '178 click left'] if MATCH == '2' else ['190 move 640 270', '194 click left'])

def ordered(lines):
    return sorted(lines, key=lambda l: (int(l.split()[0]), 0 if ' down ' in l or 'move' in l else 1))

def run(lines, frames):
    path = OUT + '.in'
    with open(path, 'w') as f:
        f.write('\n'.join(ordered(lines)) + '\n')
    subprocess.run(['cp', os.path.join(GAME, 'TAV_002.SAV.orig'), os.path.join(GAME, 'TAV_002.SAV')])
    return play(WORK, GAME, SEED, frames, path, TAV_MATCH=MATCH)

def events(log):
    ev = []
    for l in log:
        m = re.match(r'hand (\d+) team 0 cursor (-?\d+): (.*)', l)
        if m and int(m.group(2)) >= 0:
            ev.append(('hand', int(m.group(1)), int(m.group(2)), [int(x) for x in m.group(3).split()]))
            continue
        m = re.match(r'window (\d+) kind (\d+):(.*)', l)
        if m:
            items = [tuple(int(v) for v in p.split('=')) for p in m.group(3).split()]
            ev.append(('window', int(m.group(1)), int(m.group(2)), items))
    return ev

def trace(log):
    return [l for l in log if l.startswith('trace ')]

def keys(start, names):
    out, f = [], start
    for n in names:
        out += ['%d down %s' % (f, n), '%d up %s' % (f + 2, n)]
        f += 4
    return out, f

st = {'lines': ROAD + ['270 down Return', '272 up Return'], 'last': 0, 'riichi': False, 'won': False,
      'called': False, 'phase': 'play', 'horizon': 900}
if os.path.exists(STATE):
    st = json.load(open(STATE))

def save():
    json.dump(st, open(STATE, 'w'))
    with open(OUT, 'w') as f:
        f.write('\n'.join(l.replace(' # spec', '') for l in ordered(st['lines'])) + '\n')

limit = int(sys.argv[4]) if len(sys.argv) > 4 else 100
for it in range(limit):
    last_key = max(int(l.split()[0]) for l in st['lines'] if not l.endswith('# spec'))
    frames = max(st['last'], last_key) + st['horizon']
    log = run(st['lines'], frames)
    tr = trace(log)
    answers = [l for l in tr if 'act team 0' in l]
    st['riichi'] = st['riichi'] or any(' state 167 ' in l or l.endswith('answer 167') for l in answers)
    st['won'] = st['won'] or any(l.endswith('answer 376') or l.endswith('answer 352') for l in answers)
    if any('draw state 421' in l or 'draw state 422' in l for l in tr):
        print('match end', tr[-1]); save(); break
    if st['riichi'] and st['won'] and MATCH == '2' and os.environ.get('END'):
        # Four seats: after the riichi and the win, Return and Escape every 20
        # frames answer whatever waits (the drawn tile goes, windows are
        # left, presentations acknowledged) to the match's end. (おまかせ
        # cannot carry the hands: any press takes the seat back.)
        win = next(int(l.split()[1]) for l in answers if l.endswith('answer 376') or l.endswith('answer 352'))
        tail = []
        for f in range(win + 60, win + 40000, 20):
            tail += ['%d down Return' % f, '%d up Return' % (f + 2), '%d down Escape' % (f + 10),
                     '%d up Escape' % (f + 12)]
        lines = [l for l in st['lines'] if int(l.split()[0]) <= win + 40]
        end = [l for l in trace(run(lines + tail, win + 40000)) if 'draw state 421' in l or 'draw state 422' in l]
        if not end:
            print('no match end after the win'); break
        final = int(end[0].split()[1])
        st['lines'] = lines + [l for l in tail if int(l.split()[0]) < final]
        save()
        print('match end', end[0], 'run for', final + 300, 'frames')
        break
    # the records after the last one answered (a window's record repeats on
    # the next frame; a window or hand may open while a key is still down)
    ev = [e for e in events(log) if e[1] > (st['last'] + 1 if st['last'] else 0)]
    if not ev:
        lastf = int(tr[-1].split()[1]) if tr else 0
        if frames - lastf < 600 and st['horizon'] < 3000:
            st['horizon'] += 900
            print('longer horizon', st['horizon']); continue
        # stands still: acknowledge whatever waits
        k, _ = keys(max(lastf, last_key) + 30, ['Return'])
        st['lines'] += k; st['horizon'] = 900
        print('stall at', lastf, tr[-1] if tr else '', '-> Return'); save(); continue
    e = ev[0]
    st['horizon'] = 900
    F = e[1]
    # speculative keys after this event are dropped: it is answered now
    st['lines'] = [l for l in st['lines'] if not (l.endswith('# spec') and int(l.split()[0]) > F)]
    if e[0] == 'hand':
        _, F, cur, kinds = e
        tiles = [(i, k) for i, k in enumerate(kinds) if k]
        cands = []
        for i, k in tiles:
            key, s = discard_key(tiles, i, k)
            cands.append((key, i, s))
        cands.sort()
        target, sh = cands[0][1], cands[0][2]
        valid = [i for i, k in tiles]
        if st.get('riichi_cursor'):
            valid = [i for i, k in tiles if shanten([kk for j, kk in tiles if j != i]) == 0]
            st['riichi_cursor'] = False
        if target not in valid:
            target = min((discard_key(tiles, i, kinds[i])[0], i) for i in valid)[1]
        if cur not in valid:
            valid = sorted(set(valid + [cur]))
        d = valid.index(target) - valid.index(cur)
        names = (['Right'] * d if d > 0 else ['Left'] * (-d)) + ['Return']
        k, end = keys(F + 6, names)
        # the player's next draw waits for decide after the opponents'
        # discards (one at two seats, three at four): acknowledge it ahead
        ahead = 72 if MATCH == '2' else 56
        k += ['%d down Return # spec' % (end + ahead), '%d up Return # spec' % (end + ahead + 2)]
        print('hand', F, 'cursor', cur, 'discard slot', target, 'kind', kinds[target], 'shanten', sh, names)
    else:
        _, F, kind, items = e
        ids = [i for i, s in items]
        state = dict(items)
        names = []
        spec_after = 0
        if kind == 1:
            if st['phase'] == 'auto':
                names = ['Right', 'Right', 'Right', 'Return']
            else:
                names = ['Return']
            if F < 300:
                names = ['Return'] + names
        elif kind == 2:
            if state.get(4) == 1:
                names = ['Right'] * ids.index(4) + ['Return']
            elif state.get(3) == 1 and not st.get('called_this_hand'):
                names = ['Right'] * ids.index(3) + ['Return']; st['riichi_cursor'] = True
            else:
                names = ['Escape']
        elif kind == 3:
            if state.get(8) == 1:
                names = ['Right'] * ids.index(8) + ['Return']
            elif st['riichi'] and st['won'] and not st['called'] and (state.get(6) == 1 or state.get(5) == 1):
                col = ids.index(6) if state.get(6) == 1 else ids.index(5)
                names = ['Right'] * col + ['Return']; st['called'] = True
            else:
                names = ['Escape']
                spec_after = 20
        elif kind == 5:
            names = ['Return']
        else:
            names = ['Escape']
        k, end = keys(F + 6, names)
        if spec_after:
            k += ['%d down Return # spec' % (end + spec_after), '%d up Return # spec' % (end + spec_after + 2)]
        print('window', F, 'kind', kind, items, names)
    st['lines'] += k
    st['last'] = F
    save()
    sys.stdout.flush()
print('answers:', [l for l in trace(log) if 'act team 0' in l and not re.search(r'answer (1|123|120|145)$', l)][-20:])
