# What the script planners (played_plan.py, playthrough_plan.py) share: the
# system file's line log on and voices off, and one headless run of the game
# folder returning its line log.
import os, subprocess


def log_on_voices_off(path):
    # The line log switch (+0x4d8, a word) on and the voices (+0x30, a byte) off.
    with open(path, 'r+b') as f:
        f.seek(0x4d8); f.write(b'\x01'); f.seek(0x30); f.write(b'\x00')


def play(work, game, seed, frames, script, **env_more):
    """Runs WORK's game folder GAME headless (null device) from frame 1 with
    the input SCRIPT for FRAMES frames under TAV_SEED=SEED; returns LOG.TXT's
    lines."""
    log = os.path.join(game, 'LOG.TXT')
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy', TAV_D3D9_BACKEND='null',
               XDG_CONFIG_HOME=os.path.join(work, 'config'), XDG_RUNTIME_DIR=os.path.join(work, 'runtime'),
               TAV_SEED=str(seed), TAV_FRAMES=str(frames), TAV_INPUT=script, **env_more)
    subprocess.run(['./tav'], cwd=game, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(log, 'rb') as f:
        return [l.decode('latin1').rstrip('\n') for l in f]
