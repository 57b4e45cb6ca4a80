"""Synthesises the looping tracks of Pickpocket Dash: two music loops and the
street's ambience bed.

Usage: python3 music.py OUT_DIR      (writes OUT_DIR/MainGame.wav, MainMenu.wav, Street.wav)

generate.sh encodes the WAVs to Ogg Vorbis.  Each track is written out note by
note on a 16th-note grid whose length divides the loop exactly.  Every sound
that rings past the end of the loop (releases, cymbals, reverb, echoes) is
wrapped round and mixed into the start, and the reverb and echo are circular
convolutions, so the last sample flows into the first as if the loop had been
playing forever.
"""

import os
import sys

import numpy as np

from synth import (
    SR,
    additive,
    band,
    convolve_circular,
    db,
    env_adsr,
    env_exp,
    fft_filter,
    fm,
    glide,
    midi_hz,
    n_of,
    pan_gains,
    partials,
    peak_gain,
    pulse_amp,
    reverb_ir,
    saw_amp,
    shaped_noise,
    sine,
    tvec,
    write_wav,
)

NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_midi(tok):
    """'C5' -> 72, 'Bb4' -> 70, 'F#3' -> 54."""
    name = tok[0]
    rest = tok[1:]
    acc = 0
    while rest and rest[0] in "#b":
        acc += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_BASE[name] + acc


def parse_line(line, bar):
    """A bar of 16 tokens, one per 16th: a note, '-' (hold) or '.' (rest).
    Returns [(step, length_in_steps, midi)] with steps counted from the song
    start."""
    toks = line.split()
    if len(toks) != 16:
        raise ValueError("bar %d has %d steps, not 16: %r" % (bar + 1, len(toks), line))
    notes = []
    cur = None
    for i, tk in enumerate(toks):
        if tk == "-":
            if cur is None:
                raise ValueError("bar %d: hold without a note" % (bar + 1))
            cur[1] += 1
        else:
            if cur is not None:
                notes.append(tuple(cur))
            cur = None if tk == "." else [bar * 16 + i, 1, note_midi(tk)]
    if cur is not None:
        notes.append(tuple(cur))
    return notes


def parse_melody(text):
    bars = [ln.split("|", 1)[1] if "|" in ln else ln for ln in text.strip().splitlines()]
    out = []
    for b, ln in enumerate(bars):
        out.extend(parse_line(ln, b))
    return out


class Loop:
    """A stereo loop of whole bars with named buses, mixed circularly."""

    def __init__(self, bpm, bars, swing=0.0):
        self.step_len = SR * 60.0 / bpm / 4.0  # samples per 16th
        if abs(self.step_len - round(self.step_len)) > 1e-9:
            raise ValueError("pick a tempo whose 16th is a whole number of samples")
        self.step_len = int(round(self.step_len))
        self.steps = bars * 16
        self.N = self.step_len * self.steps
        self.swing = swing
        self.buses = {}

    def sec(self, steps):
        return steps * self.step_len / SR

    def pos(self, step):
        """Sample position of a (possibly fractional) step; odd 16ths swing."""
        s = step
        if self.swing and int(round(step)) % 2 == 1 and abs(step - round(step)) < 1e-9:
            s = step + self.swing
        return int(round(s * self.step_len)) % self.N

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = np.zeros((self.N, 2))
        return self.buses[name]

    def add(self, bus, step, sig, pan=0.0, gain=1.0, offset=0):
        """Mix mono sig at step into bus, wrapping round the loop end."""
        if len(sig) >= self.N:
            raise ValueError("sound longer than the loop")
        buf = self.bus(bus)
        gl, gr = pan_gains(pan)
        start = (self.pos(step) + offset) % self.N
        sig = sig * gain
        first = min(len(sig), self.N - start)
        buf[start : start + first, 0] += gl * sig[:first]
        buf[start : start + first, 1] += gr * sig[:first]
        rest = len(sig) - first
        if rest > 0:
            buf[:rest, 0] += gl * sig[first:]
            buf[:rest, 1] += gr * sig[first:]


# ----------------------------------------------------------------------------
# instruments (mono, one note each)


def inst_lead(f, dur, vel):
    """Bright pulse lead with a filter pluck and delayed vibrato."""
    n = n_of(dur + 0.12)
    t = tvec(n)
    vib = 1.0 + 0.004 * np.sin(2 * np.pi * 5.8 * t) * np.clip((t - 0.18) / 0.15, 0, 1)
    ff = f * vib
    cut = f * (2.2 + 5.0 * np.exp(-t / 0.09))
    x = additive(ff, n, pulse_amp(0.3), kmax=40, cutoff=cut, order=2, res=0.2)
    x += 0.5 * additive(ff * 1.003, n, pulse_amp(0.5), kmax=40, cutoff=cut, order=2)
    x += 0.25 * sine(ff * 0.5, n)
    return vel * x * env_adsr(n, 0.004, 0.18, 0.55, 0.09, dur)


def inst_pluck_bass(f, dur, vel):
    n = n_of(dur + 0.08)
    t = tvec(n)
    cut = 180.0 + 1500.0 * np.exp(-t / 0.06)
    x = additive(f, n, saw_amp, kmax=60, cutoff=cut, order=2, res=0.5)
    x += 0.8 * sine(f, n)
    return vel * x * env_adsr(n, 0.003, 0.25, 0.6, 0.05, dur)


def inst_stab(chord, dur, vel):
    """Off-beat chord stab: detuned saws through a closing filter."""
    n = n_of(dur + 0.1)
    t = tvec(n)
    cut = 700.0 + 3200.0 * np.exp(-t / 0.05)
    x = np.zeros(n)
    for m in chord:
        f = midi_hz(m)
        x += additive(f * 0.997, n, saw_amp, kmax=40, cutoff=cut, order=2)
        x += additive(f * 1.003, n, saw_amp, kmax=40, cutoff=cut, order=2)
    return vel * x * env_adsr(n, 0.003, 0.1, 0.4, 0.06, dur) / len(chord)


def inst_pad(chord, dur, vel, cutoff=1300.0):
    n = n_of(dur + 0.45)
    x = np.zeros(n)
    for m in chord:
        f = midi_hz(m)
        for det in (0.994, 1.0, 1.006):
            x += additive(f * det, n, saw_amp, kmax=30, cutoff=cutoff, order=2)
    return vel * x * env_adsr(n, 0.18, 0.5, 0.85, 0.4, dur) / (3 * len(chord))


def inst_arp(f, dur, vel):
    """Soft plucked bell for arpeggios."""
    n = n_of(dur + 0.25)
    return vel * partials(f, n, [1.0, 2.0, 3.01, 4.2], [1.0, 0.35, 0.15, 0.08], [0.16, 0.08, 0.05, 0.03], attack=0.002)


def inst_ep(chord, dur, vel):
    """Electric piano: two-operator FM per note, a quick bell tine on top."""
    n = n_of(dur + 0.35)
    t = tvec(n)
    x = np.zeros(n)
    for m in chord:
        f = midi_hz(m)
        idx = 0.35 + 1.6 * np.exp(-t / 0.25)
        body = fm(f, n, 1.0, idx)
        tine = fm(f * 1.0, n, 7.0, 0.8 * np.exp(-t / 0.04)) * np.exp(-t / 0.08)
        x += body + 0.25 * tine
    x = x / len(chord)
    trem = 1.0 + 0.08 * np.sin(2 * np.pi * 4.2 * t)
    return vel * x * trem * env_adsr(n, 0.004, 1.3, 0.35, 0.3, dur)


def inst_mallet(f, dur, vel):
    """Kalimba / marimba-like mallet for the menu melody."""
    n = n_of(max(dur, 0.2) + 0.5)
    x = partials(f, n, [1.0, 2.0, 3.93, 5.95], [1.0, 0.12, 0.18, 0.05], [0.6, 0.3, 0.09, 0.04], attack=0.003)
    x += 0.12 * sine(f, n) * env_adsr(n, 0.02, 0.5, 0.5, 0.15, dur)  # a little sustain on long notes
    return vel * x * env_adsr(n, 0.001, 10.0, 1.0, 0.25, dur + 0.25)


def inst_glock(f, dur, vel):
    n = n_of(0.9)
    return vel * partials(f, n, [1.0, 2.76, 5.4, 3.0], [1.0, 0.25, 0.1, 0.15], [0.35, 0.12, 0.05, 0.2], attack=0.001)


def inst_round_bass(f, dur, vel):
    n = n_of(dur + 0.1)
    t = tvec(n)
    x = sine(f, n) + 0.3 * sine(2 * f, n) + 0.1 * sine(3 * f, n)
    x += 0.35 * additive(f, n, saw_amp, kmax=30, cutoff=250.0 + 700.0 * np.exp(-t / 0.05), order=2)
    return vel * x * env_adsr(n, 0.008, 0.45, 0.65, 0.08, dur)


# drums: each kit piece is rendered a few times with different noise, and hits
# rotate through the takes, so repeats are not machine-identical


class Kit:
    def __init__(self, seed):
        self.rng = np.random.default_rng(seed)
        self.cache = {}
        self.count = {}

    def hit(self, name, builder, takes=4):
        if name not in self.cache:
            self.cache[name] = [builder(self.rng) for _ in range(takes)]
            self.count[name] = 0
        i = self.count[name]
        self.count[name] += 1
        return self.cache[name][i % takes]


def kick(rng, punch=1.0, low=48.0, tau=0.16):
    n = n_of(0.45)
    t = tvec(n)
    f = low + 110.0 * punch * np.exp(-t / 0.035)
    x = sine(f, n) * env_exp(n, tau, attack=0.0008)
    click = fft_filter(rng.standard_normal(n), band(lo=1500, hi=6000)) * env_exp(n, 0.003, attack=0.0003)
    x += 0.12 * punch * click / np.max(np.abs(click))
    return np.tanh(1.5 * x) / np.tanh(1.5)


def snare(rng):
    n = n_of(0.25)
    t = tvec(n)
    noise = fft_filter(rng.standard_normal(n), band(lo=1000, hi=10000)) * env_exp(n, 0.07, attack=0.0008)
    noise /= np.max(np.abs(noise))
    body = sine(185.0 + 60.0 * np.exp(-t / 0.01), n) * env_exp(n, 0.04, attack=0.0008)
    return 0.7 * noise + 0.55 * body


def clap(rng):
    n = n_of(0.3)
    noise = fft_filter(rng.standard_normal(n), peak_gain(1400.0, 1.4))
    noise /= np.max(np.abs(noise))
    e = np.zeros(n)
    for k, d in enumerate((0.0, 0.009, 0.019, 0.028)):
        i = n_of(d)
        e[i:] += (0.7 if k < 3 else 1.0) * env_exp(n - i, 0.006 if k < 3 else 0.09, attack=0.0005)
    return noise * e


def hat(rng, tau=0.03):
    n = n_of(max(0.08, tau * 6))
    x = fft_filter(rng.standard_normal(n), band(lo=7000, hi=15000, order=3))
    x /= np.max(np.abs(x))
    return x * env_exp(n, tau, attack=0.0005)


def crash(rng):
    n = n_of(2.0)
    x = fft_filter(rng.standard_normal(n), band(lo=3000, hi=14000))
    x /= np.max(np.abs(x))
    return x * env_exp(n, 0.5, attack=0.001)


def shaker(rng):
    n = n_of(0.09)
    x = fft_filter(rng.standard_normal(n), band(lo=5000, hi=13000, order=2))
    x /= np.max(np.abs(x))
    t = tvec(n)
    return x * (1 - np.exp(-t / 0.006)) * np.exp(-t / 0.03)


def rim(rng):
    n = n_of(0.12)
    t = tvec(n)
    tone = sine(1700.0, n) * env_exp(n, 0.012, attack=0.0005) + 0.6 * sine(820.0, n) * env_exp(n, 0.02, attack=0.0005)
    noise = fft_filter(rng.standard_normal(n), band(lo=2000, hi=8000)) * env_exp(n, 0.006, attack=0.0003)
    return 0.6 * tone + 0.4 * noise / np.max(np.abs(noise))


def riser(dur, rng):
    n = n_of(dur)

    def g(f, t):
        x = np.clip(t / dur, 0, 1)
        return peak_gain(600.0 * (8000.0 / 600.0) ** x, 1.5)(f)

    x = shaped_noise(n, g, rng)
    x /= np.max(np.abs(x))
    return x * np.linspace(0, 1, n) ** 2


# ----------------------------------------------------------------------------
# mixing


def echo_ir(loop, steps, feedback, repeats, pingpong=True):
    """Impulse response of a tempo-synced (ping-pong) echo, wet part only."""
    d = loop.step_len * steps
    ir = np.zeros((d * repeats + 1, 2))
    for k in range(1, repeats + 1):
        ch = (k % 2) if pingpong else None
        g = feedback ** (k - 1)
        if ch is None:
            ir[d * k, :] = g
        else:
            ir[d * k, ch] = g
            ir[d * k, 1 - ch] = 0.25 * g
    return ir


def stereo_conv(x, ir):
    """Circular convolution of a stereo loop with a stereo IR (L->L, R->R)."""
    return np.stack([convolve_circular(x[:, c], ir[:, c : c + 1])[:, 0] for c in range(2)], axis=1)


def darken(x, hi):
    return np.stack([fft_filter(x[:, c], band(hi=hi), pad=0.0) for c in range(2)], axis=1)


def master(mix, drive=1.25):
    """DC/rumble cut (circular), gentle saturation, peak at -1.5 dBFS."""
    mix = np.stack([fft_filter(mix[:, c], band(lo=30.0, order=2), pad=0.0) for c in range(2)], axis=1)
    mix = mix / np.max(np.abs(mix))
    mix = np.tanh(drive * mix) / np.tanh(drive)
    # -1.5 dBFS before encoding: Vorbis overshoots a little, and the decoded
    # peak should stay near -1 dBFS
    return mix * (db(-1.5) / np.max(np.abs(mix)))


def report(loop):
    tot = sum(loop.buses.values())
    rt = np.sqrt(np.mean(tot ** 2))
    for k, v in loop.buses.items():
        r = np.sqrt(np.mean(v ** 2))
        print("    %-8s %6.1f dB" % (k, 20 * np.log10(r / rt + 1e-12)))


# ----------------------------------------------------------------------------
# MainGame: 125 BPM, 16 bars (30.72 s), C major, upbeat


GAME_CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "Am", "F", "Dm", "G"]
CHORD_TONES = {
    "C": [64, 67, 72],
    "G": [62, 67, 71],
    "Am": [64, 69, 72],
    "F": [65, 69, 72],
    "Dm": [62, 65, 69],
}
GAME_ROOTS = {"C": 36, "G": 43, "Am": 45, "F": 41, "Dm": 38}

GAME_LEAD = """
 1 C | G5 -  -  E5 -  -  G5 -  A5 -  G5 -  E5 -  C5 -
 2 G | D5 -  -  B4 -  -  D5 -  G5 -  -  -  .  .  .  .
 3 Am| C5 -  -  E5 -  -  A5 -  G5 -  E5 -  C5 -  E5 -
 4 F | F5 -  -  -  A5 -  G5 -  F5 -  E5 -  D5 -  .  .
 5 C | G5 -  -  E5 -  -  G5 -  A5 -  G5 -  E5 -  C5 -
 6 G | D5 -  -  B4 -  -  D5 -  G5 -  -  -  B5 -  C6 -
 7 F | A5 -  -  F5 -  -  C6 -  A5 -  G5 -  F5 -  E5 -
 8 G | D5 -  -  -  G5 -  -  -  B4 -  D5 -  G5 -  .  .
 9 Am| E6 -  -  -  C6 -  -  -  A5 -  -  -  C6 -  D6 -
10 F | C6 -  -  -  A5 -  -  -  F5 -  -  -  A5 -  C6 -
11 C | G5 -  -  -  E5 -  G5 -  C6 -  -  -  E6 -  D6 -
12 G | D6 -  -  -  -  -  B5 -  G5 -  -  -  .  .  .  .
13 Am| E6 -  -  -  C6 -  -  -  A5 -  -  -  C6 -  D6 -
14 F | F6 -  -  -  E6 -  D6 -  C6 -  -  -  A5 -  C6 -
15 Dm| D6 -  -  -  C6 -  A5 -  F5 -  -  -  A5 -  B5 -
16 G | B5 -  -  -  -  -  -  -  D6 -  B5 -  G5 -  .  .
"""


def make_game():
    loop = Loop(bpm=125, bars=16)
    rng = np.random.default_rng(1251)
    kit = Kit(1252)
    sec = loop.sec

    # lead melody (+ an echo bus)
    for step, ln, m in parse_melody(GAME_LEAD):
        vel = 0.9 if step % 4 == 0 else 0.75
        sig = inst_lead(midi_hz(m), sec(ln) * 0.92, vel)
        loop.add("lead", step, sig, pan=0.05)

    for bar, ch in enumerate(GAME_CHORDS):
        b0 = bar * 16
        root = GAME_ROOTS[ch]
        tones = CHORD_TONES[ch]
        section_b = bar >= 8
        # octave-bouncing bass on 8ths
        for i, s in enumerate(range(0, 16, 2)):
            m = root + (12 if i % 2 else 0)
            if bar == 15 and s == 14:
                m = root + 14  # walk up into the loop start
            vel = 1.0 if i % 2 == 0 else 0.8
            loop.add("bass", b0 + s, inst_pluck_bass(midi_hz(m), sec(1.6), vel))
        # off-beat stabs
        for s in (2, 6, 10, 14):
            loop.add("chords", b0 + s, inst_stab(tones, sec(1.3), 0.8 if not section_b else 0.6), pan=-0.25)
        if section_b:
            # pad and a bell arpeggio lift the second half
            pad_notes = [t - 12 for t in tones] + [tones[0]]
            loop.add("pad", b0, inst_pad(pad_notes, sec(15.5), 0.9), pan=0.0)
            arp = [tones[0] + 12, tones[1] + 12, tones[2] + 12, tones[1] + 12]
            for s in range(16):
                vel = 0.6 if s % 4 == 0 else 0.4
                loop.add("arp", b0 + s, inst_arp(midi_hz(arp[s % 4]), sec(1), vel), pan=0.45 if s % 2 else 0.25)

        # drums
        fill = bar == 15
        for s in (0, 4, 8, 12):
            if fill and s == 12:
                continue
            loop.add("drums", b0 + s, kit.hit("kick", kick), gain=1.0)
        if bar in (7,):
            loop.add("drums", b0 + 14, kit.hit("kick", kick), gain=0.7)
        for s in (4, 12):
            if fill and s == 12:
                continue
            loop.add("drums", b0 + s, kit.hit("snare", snare), gain=0.55, pan=0.05)
            loop.add("drums", b0 + s, kit.hit("clap", clap), gain=0.5, pan=-0.05)
        for s in range(16):
            if s % 4 == 2:
                loop.add("drums", b0 + s, kit.hit("ohat", lambda r: hat(r, 0.09)), gain=0.3, pan=0.3)
            else:
                g = 0.22 if s % 2 == 0 else 0.12
                loop.add("drums", b0 + s, kit.hit("hat", hat), gain=g, pan=0.35)
        if bar in (0, 8):
            loop.add("drums", b0, kit.hit("crash", crash, takes=1), gain=0.3, pan=-0.2)
        if bar == 7:
            for s, g in ((14, 0.35), (15, 0.5)):
                loop.add("drums", b0 + s, kit.hit("snare", snare), gain=g)
        if fill:
            for s, g in ((12, 0.45), (13, 0.55), (14, 0.7), (15, 0.85)):
                loop.add("drums", b0 + s, kit.hit("snare", snare), gain=g, pan=0.1 * (s - 13.5))
        if bar in (7, 15):
            loop.add("fx", b0 + 8, riser(sec(8), rng), gain=0.6, pan=0.0)

    # sidechain: stabs, pad and arp duck under each kick
    duck = np.ones(loop.N)
    dn = n_of(0.2)
    shape = 1.0 - 0.35 * np.exp(-tvec(dn) / 0.06)
    for s in range(0, loop.steps, 4):
        st = loop.pos(s)
        idx = (st + np.arange(dn)) % loop.N
        duck[idx] = np.minimum(duck[idx], shape)
    for name in ("chords", "pad", "arp"):
        loop.buses[name] *= duck[:, None]

    # echo on the lead, room on most things
    lead = loop.buses["lead"]
    loop.buses["echo"] = 0.22 * darken(stereo_conv(lead, echo_ir(loop, 3, 0.45, 6)), 4000.0)
    ir = reverb_ir(1.1, 1.6, np.random.default_rng(1253), predelay=0.015, damp_hz=4500.0)
    send = (
        0.25 * loop.buses["lead"]
        + 0.3 * loop.buses["chords"]
        + 0.35 * loop.buses["pad"]
        + 0.45 * loop.buses["arp"]
        + 0.12 * loop.buses["drums"]
    )
    mono_send = send.mean(axis=1)
    loop.buses["verb"] = 0.5 * np.stack(
        [convolve_circular(mono_send, ir[:, c : c + 1])[:, 0] for c in range(2)], axis=1
    )

    levels = {"lead": 0.95, "bass": 0.75, "chords": 1.0, "pad": 1.1, "arp": 0.5, "drums": 1.0, "fx": 1.0, "echo": 1.0, "verb": 1.0}
    for k in loop.buses:
        loop.buses[k] = loop.buses[k] * levels[k]
    report(loop)
    return master(sum(loop.buses.values()))


# ----------------------------------------------------------------------------
# MainMenu: 90 BPM, 8 bars (21.33 s), F major, relaxed with a light swing


MENU_CHORDS = [
    ("Fmaj7", [53, 57, 60, 64], 41),
    ("Dm7", [57, 60, 62, 65], 38),
    ("Bbmaj7", [58, 62, 65, 69], 34),
    ("Csus4", [55, 60, 65, 67], 36),
    ("Fmaj7", [53, 57, 60, 64], 41),
    ("Am7", [57, 60, 64, 67], 33),
    ("Bbmaj7", [58, 62, 65, 69], 34),
    ("C7", [55, 58, 60, 64], 36),
]

MENU_LEAD = """
1 F  | C6  -  A5  -  F5  -  A5  -  C6  -  -   -  D6  -  C6  -
2 Dm | A5  -  -   -  -   -  -   -  F5  -  G5  -  A5  -  -   -
3 Bb | Bb5 -  -   -  D6  -  -   -  C6  -  Bb5 -  A5  -  -   -
4 C  | G5  -  -   -  -   -  -   -  E5  -  F5  -  G5  -  -   -
5 F  | C6  -  A5  -  F5  -  A5  -  C6  -  -   -  F6  -  E6  -
6 Am | C6  -  -   -  -   -  -   -  A5  -  G5  -  A5  -  C6  -
7 Bb | D6  -  -   -  C6  -  Bb5 -  A5  -  -   -  G5  -  A5  -
8 C  | G5  -  -   -  -   -  -   -  .   .  .   .  E5  -  G5  -
"""


def make_menu():
    loop = Loop(bpm=90, bars=8, swing=0.16)
    kit = Kit(901)
    sec = loop.sec

    for step, ln, m in parse_melody(MENU_LEAD):
        vel = 0.9 if step % 4 == 0 else 0.78
        loop.add("lead", step, inst_mallet(midi_hz(m), sec(ln), vel), pan=0.1)
        if step >= 4 * 16:  # second half: a glockenspiel doubles the tune
            loop.add("glock", step, inst_glock(midi_hz(m + 12), sec(ln), 0.5 * vel), pan=0.35)

    for bar, (name, voicing, root) in enumerate(MENU_CHORDS):
        b0 = bar * 16
        hits = [(0, 6, 0.85), (6, 4, 0.65), (10, 6, 0.75)]
        for s, ln, v in hits:
            vo = voicing
            if name == "Csus4" and s >= 6:
                vo = [55, 60, 64, 67]  # sus4 resolves to C
            loop.add("keys", b0 + s, inst_ep(vo, sec(ln) * 0.95, v), pan=-0.2)
        loop.add("pad", b0, inst_pad([m + 12 for m in voicing[1:]], sec(15.6), 0.7, cutoff=900.0), pan=0.0)
        # bass
        nxt = MENU_CHORDS[(bar + 1) % len(MENU_CHORDS)][2]
        line = [(0, root, 6, 1.0), (8, root + 7, 4, 0.8), (12, root + 12, 2, 0.7), (14, root + 7 if nxt == root else nxt + 2, 2, 0.7)]
        if bar == 7:
            line[-1] = (14, root + 7, 2, 0.7)
        for s, m, ln, v in line:
            loop.add("bass", b0 + s, inst_round_bass(midi_hz(m), sec(ln) * 0.9, v))
        # soft drums
        loop.add("drums", b0 + 0, kit.hit("kick", lambda r: kick(r, 0.7, 50.0, 0.14)), gain=0.85)
        loop.add("drums", b0 + 10, kit.hit("kick", lambda r: kick(r, 0.7, 50.0, 0.14)), gain=0.65)
        if bar % 2 == 1:
            loop.add("drums", b0 + 7, kit.hit("kick", lambda r: kick(r, 0.7, 50.0, 0.14)), gain=0.45)
        for s in (4, 12):
            loop.add("drums", b0 + s, kit.hit("rim", rim), gain=0.32, pan=-0.1)
            loop.add("drums", b0 + s, kit.hit("clap", clap), gain=0.18, pan=0.1)
        for s in range(16):
            g = (0.2, 0.09, 0.14, 0.09)[s % 4]
            loop.add("drums", b0 + s, kit.hit("shaker", shaker, takes=6), gain=g, pan=0.4)
        if bar == 7:
            for s, g in ((13, 0.18), (14, 0.24), (15, 0.3)):
                loop.add("drums", b0 + s, kit.hit("rim", rim), gain=g, pan=-0.1)

    ir = reverb_ir(1.7, 2.4, np.random.default_rng(903), predelay=0.02, damp_hz=3500.0)
    lead = loop.buses["lead"]
    loop.buses["echo"] = 0.2 * darken(stereo_conv(lead, echo_ir(loop, 6, 0.4, 4)), 3000.0)
    send = 0.4 * loop.buses["lead"] + 0.35 * loop.buses["keys"] + 0.5 * loop.buses["glock"] + 0.3 * loop.buses["pad"] + 0.1 * loop.buses["drums"]
    mono_send = send.mean(axis=1)
    loop.buses["verb"] = 0.55 * np.stack(
        [convolve_circular(mono_send, ir[:, c : c + 1])[:, 0] for c in range(2)], axis=1
    )
    levels = {"lead": 1.0, "glock": 0.7, "keys": 1.25, "pad": 0.67, "bass": 0.8, "drums": 0.8, "echo": 1.0, "verb": 1.0}
    for k in loop.buses:
        loop.buses[k] = loop.buses[k] * levels[k]
    report(loop)
    return master(sum(loop.buses.values()), drive=1.1)

STREET_SECONDS = 16.0


def make_street():
    """A soft street bed that plays under everything, so no screen is ever dead
    silent: a low traffic rumble that swells and settles, a far-off murmur of
    people, and a few birds.  Every part is circular over the loop, so it has
    no seam; the level never dips, so the quietest second is still heard."""
    n = n_of(STREET_SECONDS)
    rng = np.random.default_rng(1601)
    ph = np.arange(n) / n

    def circular_noise(lo, hi, seed):
        r = np.random.default_rng(seed)
        return fft_filter(r.standard_normal(n), band(lo=lo, hi=hi), pad=0.0)

    def slow(periods, depth, seed):
        # a slow level wobble made of whole periods of the loop
        r = np.random.default_rng(seed)
        w = np.ones(n)
        for k in periods:
            w += depth * np.sin(2 * np.pi * (k * ph + r.random()))
        return w

    out = np.zeros((n, 2))
    for c in range(2):
        rumble = circular_noise(25.0, 220.0, 1610 + c)
        rumble = rumble / np.max(np.abs(rumble)) * slow((1, 3), 0.22, 1620 + c)
        murmur = circular_noise(280.0, 1400.0, 1630 + c)
        murmur = murmur / np.max(np.abs(murmur)) * slow((2, 5, 11), 0.15, 1640 + c)
        hiss = circular_noise(3000.0, 9000.0, 1650 + c)
        out[:, c] = 0.8 * rumble + 0.3 * murmur + 0.015 * hiss / np.max(np.abs(hiss))
    # birds: short chirps, each a quick upward glide, far away (little level, some room)
    for k in range(7):
        t0 = rng.uniform(0, STREET_SECONDS)
        pan = rng.uniform(-0.7, 0.7)
        for j in range(rng.integers(2, 4)):
            nn = n_of(0.07)
            f0 = rng.uniform(2800, 3600)
            chirp = sine(glide(f0, f0 * 1.35, nn), nn) * env_exp(nn, 0.025, attack=0.004)
            at = (n_of(t0 + 0.11 * j) + np.arange(nn)) % n
            gl, gr = pan_gains(pan)
            out[at, 0] += 0.12 * gl * chirp
            out[at, 1] += 0.12 * gr * chirp
    ir = reverb_ir(1.2, 1.6, np.random.default_rng(1660), predelay=0.02, damp_hz=3000.0)
    wet = np.stack([convolve_circular(out.mean(axis=1), ir[:, c : c + 1])[:, 0] for c in range(2)], axis=1)
    out = out + 0.25 * wet / np.max(np.abs(wet)) * np.max(np.abs(out))
    return master(out, drive=1.0)



def main(argv):
    if len(argv) != 2:
        sys.exit("usage: music.py OUT_DIR")
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, fn in (("MainGame", make_game), ("MainMenu", make_menu), ("Street", make_street)):
        print("  " + name)
        x = fn()
        write_wav(os.path.join(out, name + ".wav"), x)
        print("    %.3f s" % (len(x) / SR))


if __name__ == "__main__":
    main(sys.argv)
