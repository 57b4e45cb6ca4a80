"""Synthesises every sound effect of Pickpocket Dash into assets/Audio/Sfx/.

Usage: python3 sfx.py OUT_DIR

Every effect is built from numpy oscillators, envelopes and filtered noise,
each with its own fixed random seed, then normalised to -1 dBFS with short
fades at both ends and written as mono 16-bit PCM WAV.  The cartoon voices
("ow!", giggles) are made here too, from a pulse source through moving
formant filters: no words, no speech synthesiser.
"""

import os
import sys

import numpy as np

from synth import (
    SR,
    additive,
    as_arr,
    band,
    convolve,
    env_adsr,
    env_exp,
    env_points,
    fade,
    fft_filter,
    glide,
    lp_gain,
    midi_hz,
    n_of,
    normalize,
    partials,
    peak_gain,
    phase_of,
    remove_dc,
    reverb_ir,
    saw_amp,
    shaped_noise,
    sine,
    square_amp,
    svf_bandpass,
    svf_lowpass,
    tri_amp,
    trim_tail,
    tvec,
    write_wav,
)

def rng_for(name):
    """A generator seeded from the effect's name, so effects are independent."""
    seed = sum((i + 1) * ord(c) for i, c in enumerate(name))
    return np.random.default_rng(seed)


def place(total, *parts):
    """Mix (offset_seconds, signal) parts into a buffer of `total` seconds.
    Each part gets a 6 ms fade at its end, so a part cut short never clicks."""
    out = np.zeros(n_of(total))
    for off, sig in parts:
        i = n_of(off)
        m = min(len(sig), len(out) - i)
        if m > 0:
            out[i : i + m] += fade(sig[:m], 0.0, 0.006)
    return out


def room(x, rng, rt60=0.5, wet=0.18, damp=6000.0):
    """Add a little synthetic room to a mono effect (keeps it mono)."""
    ir = reverb_ir(rt60, rt60 * 1.3, rng, predelay=0.008, damp_hz=damp, channels=1)
    w = convolve(x, ir)[:, 0]
    dry = np.concatenate([x, np.zeros(len(w) - len(x))])
    return dry + wet * w * (np.max(np.abs(x)) / max(1e-9, np.max(np.abs(w))))


def finish(x, fin=0.002, fout=0.04, trim=True, thresh=-50.0):
    x = remove_dc(x)
    if trim:
        x = trim_tail(x, thresh)
    x = normalize(x, -1.0)
    return fade(x, fin, fout)


# ----------------------------------------------------------------------------
# building blocks


def bell(f, dur, tau=0.35, bright=1.0):
    """Small metallic bell / coin: inharmonic partials."""
    n = n_of(dur)
    return partials(
        f,
        n,
        [1.0, 2.76, 5.40, 8.93, 2.0],
        [1.0, 0.45 * bright, 0.22 * bright, 0.10 * bright, 0.25],
        [tau, tau * 0.45, tau * 0.25, tau * 0.15, tau * 0.6],
    )


def glock(f, dur, tau=0.5):
    n = n_of(dur)
    return partials(f, n, [1.0, 2.0, 3.0, 4.16, 5.43], [1.0, 0.3, 0.12, 0.15, 0.06], [tau, tau * 0.5, tau * 0.3, tau * 0.2, tau * 0.12])


def marimba(f, dur, tau=0.25):
    n = n_of(dur)
    x = partials(f, n, [1.0, 3.93, 9.54], [1.0, 0.35, 0.08], [tau, tau * 0.18, tau * 0.06], attack=0.0015)
    return x


def brass(f, dur, vel=1.0, vib=0.0, wah=None, bright=1.0):
    """Saw brass: the filter opens with the attack, like a blown note."""
    n = n_of(dur + 0.08)
    t = tvec(n)
    ff = np.asarray(f, dtype=float)
    if ff.ndim == 0:
        ff = np.full(n, float(ff))
    else:
        ff = np.concatenate([ff, np.full(n - len(ff), ff[-1])])[:n]
    if vib:
        depth = np.clip((t - 0.15) / 0.2, 0.0, 1.0) * vib
        ff = ff * 2.0 ** (depth * np.sin(2 * np.pi * 5.5 * t) / 12.0)
    cut = ff * (1.5 + 5.0 * bright * (1 - np.exp(-t / 0.04)) * (0.6 + 0.4 * np.exp(-t / 0.3)))
    if wah is not None:
        cut = cut * wah[:n] if len(wah) >= n else cut * np.concatenate([wah, np.full(n - len(wah), wah[-1])])
    x = additive(ff, n, saw_amp, kmax=40, cutoff=cut, order=2, res=0.3)
    x += 0.3 * additive(ff * 1.004, n, saw_amp, kmax=40, cutoff=cut, order=2)
    return x * env_adsr(n, 0.025, 0.15, 0.8, 0.07, dur) * vel


def whoosh(dur, f0, f1, rng, q=3.0, peak_at=0.45, curve=1.0):
    """Band-pass noise whose centre glides from f0 to f1 with a swelling level."""
    n = n_of(dur)

    def g(f, t):
        x = np.clip(t / dur, 0.0, 1.0)
        fc = f0 * (f1 / f0) ** (x ** curve)
        return peak_gain(fc, q)(f)

    x = shaped_noise(n, g, rng)
    tt = np.linspace(0.0, 1.0, n)
    e = np.where(tt < peak_at, (tt / peak_at) ** 2, ((1 - tt) / (1 - peak_at)) ** 1.6)
    return x * e


def zip_up(dur, f0, f1, rng):
    """A quick 'zip': a gliding buzzy tone with a noise whoosh riding on it."""
    n = n_of(dur)
    f = glide(f0, f1, n)
    tone = additive(f, n, pulse_like, kmax=12) * env_points(n, [(0, 0), (0.01, 1), (dur * 0.7, 0.8), (dur, 0)])
    air = whoosh(dur, f0 * 2, f1 * 2, rng, q=2.0, peak_at=0.7)
    return 0.5 * tone / np.max(np.abs(tone)) + 0.6 * air / np.max(np.abs(air))


def pulse_like(k):
    return (1.0 / k) * (1.0 if k % 2 else 0.35)


def made_voice(dur, f0, formants, rng, breath=0.06):
    """A cartoon vocal sound with no words: a bright pulse at pitch f0 (number or
    curve) through band-pass formants [(centre, q, gain)], centres fixed or moving,
    with a little breath noise and a soft attack and release."""
    n = n_of(dur)
    f = as_arr(f0, n)
    t = tvec(n)
    f = f * 2.0 ** (0.25 * np.sin(2 * np.pi * 6.0 * t) / 12.0)  # a little natural wobble
    src = additive(f, n, saw_amp, kmax=60)
    src = src / np.max(np.abs(src)) + breath * rng.standard_normal(n)
    out = np.zeros(n)
    for centre, q, gain in formants:
        out += gain * svf_bandpass(src, centre, q=q)
    out *= env_points(n, [(0, 0), (0.012, 1), (dur * 0.6, 0.85), (dur, 0)])
    return out / np.max(np.abs(out))


# ----------------------------------------------------------------------------
# the effects


def sfx_button():
    """Soft woody 'tock'; pitched 0.5 … 1.35 by callers, so it stays simple."""
    rng = rng_for("Button")
    n = n_of(0.11)
    f = glide(1250.0, 620.0, n_of(0.03))
    f = np.concatenate([f, np.full(n - len(f), 620.0)])
    body = sine(f, n) * env_exp(n, 0.022, attack=0.0008)
    body += 0.25 * sine(f * 2.01, n) * env_exp(n, 0.008, attack=0.0008)
    click = fft_filter(rng.standard_normal(n), band(lo=2500, hi=9000)) * env_exp(n, 0.0025, attack=0.0003)
    return finish(body + 0.18 * click / np.max(np.abs(click)), fin=0.0008, fout=0.02)


def sfx_bip():
    """Soft wooden click: a short rounded tick, low in the highs, for the arrow
    crossing into another zone (it can repeat many times a second)."""
    rng = rng_for("Bip")
    n = n_of(0.05)
    body = sine(glide(1050.0, 820.0, n), n) * env_exp(n, 0.006, attack=0.0006)
    body += 0.2 * sine(2100.0, n) * env_exp(n, 0.002, attack=0.0006)
    tick = fft_filter(rng.standard_normal(n), band(lo=800, hi=3500)) * env_exp(n, 0.0015, attack=0.0002)
    x = body + 0.25 * tick / np.max(np.abs(tick))
    return finish(x, fin=0.0006, fout=0.02, trim=False)


def sfx_coin():
    """Bright two-step coin ding (B5 then E6)."""
    rng = rng_for("CoinCollect")
    f1, f2 = midi_hz(83), midi_hz(88)
    n1 = n_of(0.09)
    a = additive(f1, n1, pulse_amp_coin, kmax=12) * env_points(n1, [(0, 0), (0.002, 1), (0.07, 0.8), (0.09, 0)])
    a += 0.6 * bell(f1, 0.09, tau=0.1)[:n1]
    n2 = n_of(0.55)
    b = additive(f2, n2, pulse_amp_coin, kmax=12) * env_exp(n2, 0.12, attack=0.002)
    b += 0.9 * bell(f2, 0.55, tau=0.22, bright=1.2)
    b += 0.35 * sine(f2 * 2, n2) * env_exp(n2, 0.09)
    x = place(0.7, (0.0, 0.7 * a), (0.075, b))
    return finish(room(x, rng, rt60=0.35, wet=0.12))


def pulse_amp_coin(k):
    return (1.0 / k) if k % 2 else 0.25 / k


def sfx_popup_positive():
    """Bright confirm: a round two-note rise with a sparkle on top."""
    rng = rng_for("PopUpPositive")
    m1 = marimba(midi_hz(79), 0.3, tau=0.18) + 0.35 * glock(midi_hz(91), 0.3, tau=0.12)
    m2 = marimba(midi_hz(86), 0.45, tau=0.25) + 0.45 * glock(midi_hz(98), 0.45, tau=0.2)
    x = place(0.55, (0.0, 0.8 * m1), (0.075, m2))
    return finish(room(x, rng, rt60=0.3, wet=0.12))


def sfx_green_win():
    """Cheerful jingle: a bouncy major run ending on a ringing chord."""
    rng = rng_for("GreenWin")
    notes = [72, 76, 79, 84, 79, 84, 88]
    times = [0.0, 0.08, 0.16, 0.24, 0.36, 0.44, 0.52]
    parts = []
    for m, t0 in zip(notes, times):
        f = midi_hz(m)
        parts.append((t0, 0.7 * marimba(f, 0.5, tau=0.2) + 0.35 * glock(f * 2, 0.5, tau=0.25)))
    chord = sum(glock(midi_hz(m), 0.9, tau=0.32) for m in (76, 79, 84, 88)) * 0.35
    chord += 0.5 * marimba(midi_hz(60), 0.9, tau=0.3)
    parts.append((0.52, chord))
    sparkle = whoosh(0.6, 6000, 11000, rng, q=1.5, peak_at=0.2) * 0.08
    parts.append((0.5, sparkle))
    x = place(1.35, *parts)
    return finish(room(x, rng, rt60=0.5, wet=0.2))


def sfx_fill_complete():
    """Sparkle chime: a fast shimmering pentatonic run and a bright bell."""
    rng = rng_for("FillComplete")
    run = [84, 86, 88, 91, 93, 96, 98, 100, 103]
    parts = []
    for i, m in enumerate(run):
        amp = 0.35 + 0.05 * i
        parts.append((i * 0.035, amp * bell(midi_hz(m), 0.6, tau=0.18, bright=0.7)))
    top = 0.9 * bell(midi_hz(96), 0.9, tau=0.35, bright=0.8) + 0.5 * bell(midi_hz(103), 0.9, tau=0.28, bright=0.6)
    parts.append((0.33, top))
    parts.append((0.3, 0.6 * glock(midi_hz(84), 0.9, tau=0.32)))
    shimmer = whoosh(0.9, 5000, 12000, rng, q=1.2, peak_at=0.35) * 0.12
    parts.append((0.05, shimmer))
    x = place(1.2, *parts)
    return finish(room(x, rng, rt60=0.55, wet=0.25))


def sfx_shop_bought():
    """Cash register: a mechanical ka-chunk, then a double 'ching' and coins."""
    rng = rng_for("ShopBought")
    n = n_of(0.06)
    clack = fft_filter(rng.standard_normal(n), band(lo=1500, hi=7000)) * env_exp(n, 0.008, attack=0.0005)
    clack = clack / np.max(np.abs(clack))
    thunk = sine(glide(220, 90, n), n) * env_exp(n, 0.02, attack=0.0005)
    n2 = n_of(0.05)
    latch = fft_filter(rng.standard_normal(n2), band(lo=3000, hi=10000)) * env_exp(n2, 0.004, attack=0.0003)
    latch = latch / np.max(np.abs(latch))

    def ching(f, dur, tau):
        nn = n_of(dur)
        return partials(f, nn, [1.0, 2.32, 4.25, 6.63, 9.38], [1.0, 0.6, 0.35, 0.2, 0.1], [tau, tau * 0.7, tau * 0.45, tau * 0.3, tau * 0.2])

    c1 = ching(2093.0, 0.9, 0.3)
    c2 = ching(2637.0, 1.0, 0.4)
    coins = []
    for i in range(5):
        f = 3000 + 2500 * rng.random()
        coins.append((0.28 + 0.045 * i + 0.02 * rng.random(), 0.12 * bell(f, 0.2, tau=0.05)))
    x = place(1.3, (0.0, 0.5 * clack + 0.6 * thunk), (0.07, 0.4 * latch), (0.09, 0.7 * c1), (0.2, 0.85 * c2), *coins)
    return finish(room(x, rng, rt60=0.45, wet=0.15))


def sfx_level_success():
    """Fanfare: three quick pick-up notes and a big major chord, with a drum
    hit, cymbal and a glockenspiel sparkle."""
    rng = rng_for("LevelSuccess")
    parts = []
    pick = [(0.0, 67), (0.13, 67), (0.26, 67)]
    for t0, m in pick:
        parts.append((t0, 0.6 * brass(midi_hz(m), 0.1, bright=0.8)))
        parts.append((t0, 0.35 * brass(midi_hz(m - 12), 0.1, bright=0.6)))
    t_main = 0.4
    for m, v in ((60, 0.5), (64, 0.45), (67, 0.45), (72, 0.6), (48, 0.45)):
        parts.append((t_main, v * brass(midi_hz(m), 1.15, vib=0.15, bright=1.0)))
    # timpani-ish hit and a cymbal
    nk = n_of(0.6)
    kick = sine(glide(110, 55, nk), nk) * env_exp(nk, 0.18, attack=0.001)
    parts.append((t_main, 0.9 * kick))
    nc = n_of(1.7)
    cym = fft_filter(rng.standard_normal(nc), band(lo=4000, hi=14000)) * env_exp(nc, 0.4, attack=0.001)
    parts.append((t_main, 0.25 * cym / np.max(np.abs(cym))))
    for i, m in enumerate((84, 88, 91, 96)):
        parts.append((t_main + 0.05 + 0.07 * i, 0.25 * glock(midi_hz(m), 1.0, tau=0.4)))
    x = place(2.1, *parts)
    return finish(room(x, rng, rt60=0.9, wet=0.22))


def sfx_level_fail():
    """Sad trombone: four falling 'wah' notes, the last one wobbling."""
    rng = rng_for("LevelFail")
    notes = [(0.0, 58, 0.3), (0.35, 57, 0.3), (0.7, 56, 0.3), (1.05, 55, 0.78)]
    parts = []
    for i, (t0, m, d) in enumerate(notes):
        n = n_of(d + 0.08)
        t = tvec(n)
        f = midi_hz(m) * 2.0 ** ((-0.6 * np.exp(-t / 0.03)) / 12.0)  # scoop into the note
        if i == 3:
            f = f * 2.0 ** (-0.5 * np.clip((t - 0.3) / 0.5, 0, 1) / 12.0)  # droop at the end
        # plunger 'wah': the filter opens then closes on every note
        wah = 0.45 + 0.9 * np.sin(np.pi * np.clip(t / (0.22 if i < 3 else 0.4), 0, 1)) ** 1.5
        if i == 3:
            wah = wah * (1.0 + 0.35 * np.sin(2 * np.pi * 5.0 * t) * np.clip((t - 0.3) / 0.2, 0, 1))
        parts.append((t0, brass(f, d, vib=0.35 if i == 3 else 0.0, wah=wah, bright=0.7)))
    x = place(2.0, *parts)
    return finish(room(x, rng, rt60=0.5, wet=0.15))


def sfx_death():
    """Falling comic tone: a slide whistle diving down, then a soft bonk."""
    rng = rng_for("Death")
    dur = 0.8
    n = n_of(dur)
    t = tvec(n)
    f = 1400.0 * (170.0 / 1400.0) ** ((t / dur) ** 1.3)
    f = f * 2.0 ** (0.5 * np.sin(2 * np.pi * 11 * t) * (t / dur) / 12.0)
    tone = sine(f, n) + 0.2 * sine(2 * f, n) + 0.06 * sine(3 * f, n)
    breath = shaped_noise(n, lambda fr, tt: peak_gain(1400.0 * (170.0 / 1400.0) ** ((np.clip(tt / dur, 0, 1)) ** 1.3), 4.0)(fr), rng)
    x = tone / np.max(np.abs(tone)) + 0.08 * breath / np.max(np.abs(breath))
    x *= env_points(n, [(0, 0), (0.02, 1), (dur - 0.15, 0.9), (dur, 0.0)])
    nb = n_of(0.3)
    bonk = sine(glide(260, 120, nb), nb) * env_exp(nb, 0.06, attack=0.004)
    bonk += 0.3 * sine(glide(520, 240, nb), nb) * env_exp(nb, 0.03, attack=0.001)
    y = place(1.15, (0.0, 0.85 * x), (dur - 0.04, 0.8 * bonk))
    return finish(room(y, rng, rt60=0.35, wet=0.1))


def sfx_error():
    """Short soft buzz, "not this": two gentle low-passed notes stepping down."""
    parts = []
    for t0, f, d in ((0.0, 196.0, 0.09), (0.11, 165.0, 0.13)):
        n = n_of(d)
        x = additive(f, n, tri_amp, kmax=30, cutoff=900.0, order=2)
        x += 0.35 * additive(f * 1.006, n, saw_amp, kmax=30, cutoff=700.0, order=2)
        x *= env_points(n, [(0, 0), (0.008, 1), (d * 0.6, 0.7), (d, 0)])
        parts.append((t0, x))
    return finish(place(0.26, *parts), fin=0.003, fout=0.03, trim=False)


def snare_hit(rng, vel=1.0, dur=0.18, tone=190.0):
    n = n_of(dur)
    noise = fft_filter(rng.standard_normal(n), band(lo=1200, hi=9000)) * env_exp(n, 0.05 + 0.02 * vel, attack=0.0008)
    noise = noise / np.max(np.abs(noise))
    body = sine(glide(tone * 1.4, tone, n), n) * env_exp(n, 0.03, attack=0.0008)
    return vel * (0.75 * noise + 0.5 * body)


def sfx_drum_roll():
    """Snare roll swelling for 1.75 s and closing on an accent with a crash."""
    rng = rng_for("DrumRoll")
    parts = []
    t0 = 0.0
    i = 0
    roll_end = 1.6
    while t0 < roll_end:
        prog = t0 / roll_end
        vel = (0.4 + 0.6 * prog ** 1.3) * (1.0 if i % 2 == 0 else 0.82) * (0.93 + 0.07 * rng.random())
        parts.append((t0, snare_hit(rng, vel, dur=0.12, tone=185.0 + 10 * rng.random())))
        t0 += 1.0 / 30.0 + 0.002 * (rng.random() - 0.5)
        i += 1
    parts.append((roll_end + 0.02, 1.1 * snare_hit(rng, 1.0, dur=0.3)))
    nk = n_of(0.4)
    parts.append((roll_end + 0.02, 1.1 * sine(glide(120, 50, nk), nk) * env_exp(nk, 0.12, attack=0.001)))
    nc = n_of(0.9)
    crash = fft_filter(rng.standard_normal(nc), band(lo=3500, hi=14000)) * env_exp(nc, 0.28, attack=0.001)
    parts.append((roll_end + 0.02, 0.45 * crash / np.max(np.abs(crash))))
    x = place(2.05, *parts)
    return finish(room(x, rng, rt60=0.5, wet=0.12), fout=0.05)


def sfx_going_up():
    """Rising sweep: a bright glide with a rising whoosh and a tremolo shimmer."""
    rng = rng_for("GoingUp")
    dur = 0.75
    n = n_of(dur)
    t = tvec(n)
    f = 260.0 * (1650.0 / 260.0) ** ((t / dur) ** 1.4)
    tone = additive(f, n, tri_amp, kmax=15) + 0.4 * additive(f * 1.5, n, tri_amp, kmax=9)
    tone *= 0.75 + 0.25 * np.sin(2 * np.pi * 18 * t)
    tone *= env_points(n, [(0, 0), (0.05, 0.7), (dur - 0.12, 1.0), (dur, 0)])
    air = whoosh(dur, 500, 6000, rng, q=1.8, peak_at=0.85, curve=1.4)
    x = tone / np.max(np.abs(tone)) + 0.4 * air / np.max(np.abs(air))
    x = place(0.95, (0.0, x), (dur - 0.06, 0.35 * glock(midi_hz(96), 0.3, tau=0.09)))
    return finish(room(x, rng, rt60=0.4, wet=0.12))


def sfx_hit():
    """Punchy thump."""
    rng = rng_for("Hit")
    n = n_of(0.32)
    t = tvec(n)
    f = 45.0 + 120.0 * np.exp(-t / 0.03)
    body = sine(f, n) * env_exp(n, 0.09, attack=0.0008)
    knock = fft_filter(rng.standard_normal(n), band(lo=200, hi=2500)) * env_exp(n, 0.012, attack=0.0005)
    knock = knock / np.max(np.abs(knock))
    x = np.tanh(1.8 * (body + 0.5 * knock))
    return finish(x, fin=0.0008, fout=0.03)


def sfx_swing():
    """Whoosh of a fast swing."""
    rng = rng_for("Swing")
    dur = 0.38
    n = n_of(dur)

    def g(f, t):
        x = np.clip(t / dur, 0.0, 1.0)
        fc = 350.0 + 2600.0 * np.sin(np.pi * x ** 0.8) ** 2
        return peak_gain(fc, 2.2)(f) + 0.2 * peak_gain(fc * 2.2, 2.5)(f)

    x = shaped_noise(n, g, rng)
    tt = np.linspace(0, 1, n)
    x *= np.sin(np.pi * tt ** 0.75) ** 2
    return finish(x, fin=0.003, fout=0.03, trim=False)


def sfx_muddy():
    """About 1 s of squelching, built as a loop: every tail wraps round to the
    start, and the level is lowest at the seam."""
    rng = rng_for("Muddy")
    total = 1.0
    N = n_of(total)
    loop = np.zeros(N)

    def add_wrapped(off, sig):
        i = n_of(off)
        idx = (i + np.arange(len(sig))) % N
        np.add.at(loop, idx, sig)

    def squelch(dur, f0, f1, f2, q):
        n = n_of(dur)
        src = rng.standard_normal(n)
        src = fft_filter(src, band(lo=60, hi=3000))
        t = tvec(n)
        cut = f0 + (f1 - f0) * np.sin(np.pi * np.clip(t / (dur * 0.35), 0, 1)) ** 2
        cut = np.where(t > dur * 0.35, f1 + (f2 - f1) * np.clip((t - dur * 0.35) / (dur * 0.65), 0, 1), cut)
        y = svf_bandpass(src, cut, q=q)
        y *= env_points(n, [(0, 0), (0.015, 1), (dur * 0.5, 0.7), (dur, 0)])
        return y / np.max(np.abs(y))

    def bubble(dur, f0, f1):
        n = n_of(dur)
        f = glide(f0, f1, n)
        return sine(f, n) * env_points(n, [(0, 0), (0.004, 1), (dur, 0)]) * np.hanning(n) ** 0.3

    events = [
        (0.06, squelch(0.28, 250, 900, 300, 4.0), 1.0),
        (0.12, bubble(0.05, 180, 520), 0.35),
        (0.40, squelch(0.22, 300, 1200, 420, 5.0), 0.75),
        (0.47, bubble(0.04, 240, 640), 0.3),
        (0.64, squelch(0.3, 200, 700, 250, 3.5), 0.9),
        (0.72, bubble(0.06, 150, 430), 0.4),
        (0.86, bubble(0.035, 300, 800), 0.22),
    ]
    for off, sig, amp in events:
        add_wrapped(off, amp * sig)
    # a low wet bed, as loud as possible mid-loop and near silent at the seam
    bed = shaped_noise(N, lambda f, t: peak_gain(260.0, 1.3)(f), rng)
    bed = bed / np.max(np.abs(bed))
    ph = np.arange(N) / N
    loop += 0.08 * bed * np.sin(np.pi * ph) ** 2
    loop = fft_filter(loop, band(lo=18.0), pad=0.0)  # circular: keeps the loop seamless
    loop = normalize(loop, -1.0)
    return fade(loop, 0.003, 0.003)


def sfx_ouch():
    """A made cartoon "ow!": a yelp that jumps up and slides down, the vowel
    closing from "ah" to "oo", with a small thump under the onset."""
    rng = rng_for("Ouch")
    dur = 0.36
    n = n_of(dur)
    t = tvec(n)
    f0 = 330.0 + 260.0 * np.exp(-((t - 0.05) / 0.06) ** 2) * (t > 0.0) - 120.0 * np.clip((t - 0.1) / 0.26, 0, 1)
    closing = np.clip(t / dur, 0, 1)
    v = made_voice(dur, f0, [(850.0 - 450.0 * closing, 4.0, 1.0), (1250.0 - 450.0 * closing, 5.0, 0.7), (2700.0, 8.0, 0.15)], rng)
    nk = n_of(0.12)
    thump = sine(glide(160, 70, nk), nk) * env_exp(nk, 0.035, attack=0.001)
    x = place(dur + 0.12, (0.0, v), (0.0, 0.25 * thump))
    return finish(room(x, rng, rt60=0.25, wet=0.08), thresh=-50.0)


def sfx_stolen2():
    """Upward zip and a coin ding."""
    rng = rng_for("Stolen2")
    z = zip_up(0.13, 380, 1900, rng)
    ding = 0.8 * bell(midi_hz(88), 0.35, tau=0.12, bright=1.1) + 0.5 * bell(midi_hz(95), 0.35, tau=0.08)
    x = place(0.5, (0.0, 0.8 * z), (0.11, ding))
    return finish(room(x, rng, rt60=0.3, wet=0.1))


def giggle(syllables, f_start, f_step, formants, rng, length=0.075, gap=0.03):
    """A quick run of short made-voice syllables, each a little higher or lower."""
    parts = []
    for i in range(syllables):
        f = f_start + f_step * i
        nn = n_of(length)
        curve = f * (1.0 + 0.08 * np.exp(-tvec(nn) / 0.02))  # each syllable starts a touch sharp
        parts.append((i * (length + gap), made_voice(length, curve, formants, rng, breath=0.12)))
    return place(syllables * (length + gap), *parts)


def sfx_stolen3():
    """Swish and a squeaky made giggle, three "hee"s climbing."""
    rng = rng_for("Stolen3")
    w = whoosh(0.2, 1200, 4500, rng, q=2.0, peak_at=0.6)
    g = giggle(3, 620.0, 60.0, [(420.0, 4.0, 0.8), (2600.0, 6.0, 1.0), (3400.0, 8.0, 0.3)], rng)
    x = place(0.2 + len(g) / SR + 0.05, (0.0, 0.7 * w / np.max(np.abs(w))), (0.12, 0.9 * g / np.max(np.abs(g))))
    return finish(room(x, rng, rt60=0.25, wet=0.08), thresh=-50.0)


def sfx_stolen4():
    """Zip-zip and a little jingle of coins."""
    rng = rng_for("Stolen4")
    z1 = zip_up(0.07, 600, 1600, rng)
    z2 = zip_up(0.08, 800, 2400, rng)
    parts = [(0.0, 0.6 * z1), (0.09, 0.7 * z2)]
    for i, m in enumerate((91, 95, 98)):
        parts.append((0.17 + 0.05 * i + 0.01 * rng.random(), 0.45 * bell(midi_hz(m), 0.25, tau=0.07)))
    x = place(0.55, *parts)
    return finish(room(x, rng, rt60=0.3, wet=0.12))


def sfx_stolen5():
    """A swoosh down and up, a sly low made "heh heh", and a sparkle."""
    rng = rng_for("Stolen5")
    dur = 0.24
    n = n_of(dur)

    def g(f, t):
        x = np.clip(t / dur, 0, 1)
        fc = 2500.0 * (0.25 + 0.75 * (2 * x - 1) ** 2)
        return peak_gain(fc, 2.5)(f)

    w = shaped_noise(n, g, rng) * np.sin(np.pi * np.linspace(0, 1, n)) ** 1.5
    v = giggle(2, 240.0, -20.0, [(560.0, 4.0, 1.0), (1750.0, 6.0, 0.6), (2500.0, 8.0, 0.2)], rng, length=0.09, gap=0.05)
    sp = sum(0.2 * glock(midi_hz(m), 0.4, tau=0.12) for m in (96, 100))
    x = place(0.22 + len(v) / SR + 0.1, (0.0, 0.6 * w / np.max(np.abs(w))), (0.16, v / np.max(np.abs(v))), (0.2, sp))
    return finish(room(x, rng, rt60=0.25, wet=0.08), thresh=-50.0)


def whistle_blast(dur, f0, rng):
    """One blast of a cop's pea whistle: a breathy tone whose pitch and loudness warble
    fast as the pea rattles, with a little air on top."""
    n = n_of(dur)
    t = tvec(n)
    trill = 28.0 + 4.0 * np.sin(2 * np.pi * 1.3 * t)
    wobble = np.sin(phase_of(trill, n))
    f = f0 * (1.0 + 0.035 * wobble) * (1.0 + 0.02 * np.exp(-t / 0.02))
    tone = sine(f, n) + 0.18 * sine(2 * f, n) + 0.05 * sine(3 * f, n)
    tone *= 0.8 + 0.2 * wobble
    air = fft_filter(rng.standard_normal(n), band(lo=f0 * 0.8, hi=f0 * 1.6))
    x = tone / np.max(np.abs(tone)) + 0.12 * air / np.max(np.abs(air))
    return x * env_points(n, [(0, 0), (0.015, 1.0), (dur - 0.04, 0.9), (dur, 0)])


def sfx_whistle():
    """A cop's whistle on being spotted: a short and a long blast."""
    rng = rng_for("Whistle")
    short = whistle_blast(0.12, 2950.0, rng)
    long = whistle_blast(0.42, 2950.0, rng)
    x = place(0.75, (0.0, short), (0.17, long))
    return finish(room(x, rng, rt60=0.35, wet=0.1))


EFFECTS = {
    "Button": sfx_button,
    "Bip": sfx_bip,
    "CoinCollect": sfx_coin,
    "PopUpPositive": sfx_popup_positive,
    "GreenWin": sfx_green_win,
    "FillComplete": sfx_fill_complete,
    "ShopBought": sfx_shop_bought,
    "LevelSuccess": sfx_level_success,
    "LevelFail": sfx_level_fail,
    "Death": sfx_death,
    "Error": sfx_error,
    "DrumRoll": sfx_drum_roll,
    "GoingUp": sfx_going_up,
    "Hit": sfx_hit,
    "Swing": sfx_swing,
    "Muddy": sfx_muddy,
    "Ouch": sfx_ouch,
    "Stolen2": sfx_stolen2,
    "Stolen3": sfx_stolen3,
    "Stolen4": sfx_stolen4,
    "Stolen5": sfx_stolen5,
    "Whistle": sfx_whistle,
}


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: sfx.py OUT_DIR")
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in EFFECTS.items():
        x = fn()
        write_wav(os.path.join(out_dir, name + ".wav"), x)
        print("  %-14s %.3f s" % (name, len(x) / SR))


if __name__ == "__main__":
    main(sys.argv)
