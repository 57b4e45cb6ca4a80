"""Small deterministic synthesis toolkit shared by sfx.py and music.py.

Everything is plain numpy on float64 arrays at 44100 Hz.  Nothing here reads
the clock or an unseeded random source, so the same call always gives the same
samples; callers pass a numpy Generator built from a fixed seed.
"""

import wave

import numpy as np

SR = 44100
NYQ_LIMIT = 18500.0  # partials above this are dropped (band-limited oscillators)


# ----------------------------------------------------------------------------
# basics


def n_of(sec):
    """Number of samples in `sec` seconds."""
    return int(round(sec * SR))


def tvec(n):
    return np.arange(n) / SR


def as_arr(x, n):
    a = np.asarray(x, dtype=float)
    if a.ndim == 0:
        return np.full(n, float(a))
    return a


def midi_hz(m):
    return 440.0 * 2.0 ** ((np.asarray(m, dtype=float) - 69.0) / 12.0)


def db(x):
    return 10.0 ** (x / 20.0)


def phase_of(freq, n, phase0=0.0):
    """Running phase (radians) of an oscillator whose frequency may vary."""
    f = as_arr(freq, n)
    ph = np.empty(n)
    ph[0] = 0.0
    np.cumsum(f[:-1], out=ph[1:])
    return phase0 + 2.0 * np.pi * ph / SR


def glide(f0, f1, n, curve="exp"):
    """Frequency ramp from f0 to f1 over n samples."""
    x = np.linspace(0.0, 1.0, n)
    if curve == "exp":
        return f0 * (f1 / f0) ** x
    return f0 + (f1 - f0) * x


# ----------------------------------------------------------------------------
# envelopes


def env_exp(n, tau, attack=0.002):
    """Instant-ish attack, exponential decay with time constant tau (s)."""
    t = tvec(n)
    e = np.exp(-t / tau)
    na = max(1, n_of(attack))
    if na < n:
        e[:na] *= np.linspace(0.0, 1.0, na)
    return e


def env_adsr(n, a, d, s, r, gate):
    """Attack a, decay time constant d to sustain s, held for `gate` seconds,
    then a smooth release of r seconds.  n is the total length in samples."""
    t = tvec(n)
    on = np.where(t < a, t / max(a, 1e-6), s + (1.0 - s) * np.exp(-(t - a) / max(d, 1e-6)))
    if gate <= a:
        g_level = gate / max(a, 1e-6)
    else:
        g_level = s + (1.0 - s) * np.exp(-(gate - a) / max(d, 1e-6))
    rel_x = np.clip((t - gate) / max(r, 1e-6), 0.0, 1.0)
    rel = g_level * 0.5 * (1.0 + np.cos(np.pi * rel_x))
    return np.where(t < gate, on, rel)


def env_points(n, points):
    """Piecewise-linear envelope through (time_s, level) points."""
    ts = [p[0] for p in points]
    vs = [p[1] for p in points]
    return np.interp(tvec(n), ts, vs)


def fade(x, fin=0.002, fout=0.01):
    """Raised-cosine fades at both ends (returns a copy); 0 means no fade."""
    y = np.array(x, dtype=float, copy=True)
    n = y.shape[0]
    ni = min(n, n_of(fin))
    no = min(n, n_of(fout))
    if ni > 0:
        win = 0.5 - 0.5 * np.cos(np.pi * np.arange(ni) / ni)
        y[:ni] *= win if y.ndim == 1 else win[:, None]
    if no > 0:
        wout = 0.5 - 0.5 * np.cos(np.pi * (np.arange(no)[::-1] + 1) / (no + 1))
        y[n - no :] *= wout if y.ndim == 1 else wout[:, None]
    return y


# ----------------------------------------------------------------------------
# oscillators


def lp_gain(fk, fc, order=2, res=0.0):
    """Magnitude of an order-n Butterworth-like lowpass at fk with cutoff fc,
    plus an optional resonant bump around the cutoff."""
    g = 1.0 / np.sqrt(1.0 + (fk / fc) ** (2 * order))
    if res:
        g = g + res * np.exp(-(((fk - fc) / (0.25 * fc)) ** 2))
    return g


def additive(freq, n, partial_amp, kmax=80, cutoff=None, order=2, res=0.0):
    """Band-limited harmonic oscillator.

    partial_amp(k) gives the amplitude of harmonic k (a number).  cutoff is an
    optional lowpass cutoff in Hz (number or array over time)."""
    f = as_arr(freq, n)
    ph = phase_of(f, n)
    out = np.zeros(n)
    fc = None if cutoff is None else as_arr(cutoff, n)
    fmax = f.max()
    for k in range(1, kmax + 1):
        a = partial_amp(k)
        if a == 0.0:
            continue
        if k * f.min() > NYQ_LIMIT:
            break
        fk = k * f
        g = a
        if fc is not None:
            g = g * lp_gain(fk, fc, order, res)
        if k * fmax > NYQ_LIMIT - 2000.0:
            g = g * np.clip((NYQ_LIMIT - fk) / 2000.0, 0.0, 1.0)
        out += g * np.sin(k * ph)
    return out


def saw_amp(k):
    return 1.0 / k


def square_amp(k):
    return 1.0 / k if k % 2 else 0.0


def tri_amp(k):
    return ((-1.0) ** ((k - 1) // 2)) / (k * k) if k % 2 else 0.0


def pulse_amp(width):
    def amp(k):
        return abs(np.sin(np.pi * k * width)) / k

    return amp


def sine(freq, n, phase0=0.0):
    return np.sin(phase_of(freq, n, phase0))


def partials(freq, n, ratios, amps, taus, attack=0.001):
    """Inharmonic partials (bells, mallets): each ratio r has its amplitude
    and decay time constant."""
    out = np.zeros(n)
    f = as_arr(freq, n)
    ph = phase_of(f, n)
    for r, a, tau in zip(ratios, amps, taus):
        if r * f.max() > NYQ_LIMIT:
            continue
        out += a * np.sin(r * ph) * env_exp(n, tau, attack)
    return out


def fm(freq, n, ratio, index):
    """Two-operator FM: carrier at freq, modulator at freq*ratio, index may vary."""
    f = as_arr(freq, n)
    ph = phase_of(f, n)
    idx = as_arr(index, n)
    return np.sin(ph + idx * np.sin(ratio * ph))


# ----------------------------------------------------------------------------
# noise and filters


def fft_filter(x, gain_fn, pad=0.3):
    """Zero-phase static filter: multiply the spectrum by gain_fn(freqs).

    The signal is padded with `pad` seconds of silence so that the filter's
    ringing does not wrap round from one end to the other (pad=0 filters
    circularly, for loops)."""
    n = len(x)
    m = n + n_of(pad)
    X = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / SR)
    return np.fft.irfft(X * gain_fn(f), m)[:n]


def band(lo=None, hi=None, order=2):
    """Gain function of a band-pass made from Butterworth-like edges."""

    def g(f):
        out = np.ones_like(f)
        if hi is not None:
            out = out / np.sqrt(1.0 + (f / hi) ** (2 * order))
        if lo is not None:
            with np.errstate(divide="ignore"):
                out = out / np.sqrt(1.0 + (lo / np.maximum(f, 1e-3)) ** (2 * order))
        return out

    return g


def peak_gain(fc, q):
    """Resonant band around fc (Gaussian in log frequency)."""

    def g(f):
        lf = np.log2(np.maximum(f, 1.0) / fc)
        return np.exp(-((lf * q) ** 2))

    return g


def shaped_noise(n, gain_fn, rng, frame=1024):
    """White noise shaped by a time-varying spectrum gain_fn(freqs, times).

    freqs has shape (1, bins) and times (frames, 1), in Hz and seconds.  Uses
    windowed FFT frames at 75 % overlap, so the spectrum may change smoothly."""
    hop = frame // 4
    nfr = (n + frame) // hop + 1
    length = (nfr - 1) * hop + frame
    x = rng.standard_normal(length)
    win = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(frame) / frame)
    idx = np.arange(nfr)[:, None] * hop + np.arange(frame)[None, :]
    frames = x[idx] * win
    spec = np.fft.rfft(frames, axis=1)
    freqs = np.fft.rfftfreq(frame, 1.0 / SR)[None, :]
    times = ((np.arange(nfr) * hop + frame / 2.0 - frame // 2) / SR)[:, None]
    spec *= gain_fn(freqs, times)
    frames = np.fft.irfft(spec, frame, axis=1) * win
    out = np.zeros(length)
    for j in range(4):  # overlap-add: frames j, j+4, ... never overlap
        sel = frames[j::4]
        start = j * hop
        seg = sel.reshape(-1)
        out[start : start + len(seg)] += seg
    out /= 1.5  # sum of squared periodic Hann windows at 75 % overlap
    return out[frame // 2 : frame // 2 + n]


def svf_lowpass(x, cutoff, q=0.7):
    """Time-varying resonant state-variable lowpass (per-sample loop; use on
    short sounds only)."""
    n = len(x)
    fc = as_arr(cutoff, n)
    f = 2.0 * np.sin(np.pi * np.minimum(fc, SR / 6.0) / SR)
    damp = 1.0 / q
    low = 0.0
    bandv = 0.0
    out = np.empty(n)
    xs = x.tolist()
    fs = f.tolist()
    for i in range(n):
        fi = fs[i]
        low += fi * bandv
        high = xs[i] - low - damp * bandv
        bandv += fi * high
        out[i] = low
    return out


def svf_bandpass(x, cutoff, q=2.0):
    n = len(x)
    fc = as_arr(cutoff, n)
    f = 2.0 * np.sin(np.pi * np.minimum(fc, SR / 6.0) / SR)
    damp = 1.0 / q
    low = 0.0
    bandv = 0.0
    out = np.empty(n)
    xs = x.tolist()
    fs = f.tolist()
    for i in range(n):
        fi = fs[i]
        low += fi * bandv
        high = xs[i] - low - damp * bandv
        bandv += fi * high
        out[i] = bandv
    return out


# ----------------------------------------------------------------------------
# space


def reverb_ir(rt60, length, rng, predelay=0.012, damp_hz=5000.0, channels=2):
    """Synthetic room impulse response: decaying noise whose highs die faster.
    Each channel has unit energy.  Shape (n, channels)."""
    n = n_of(length)

    def g(f, t):
        rt = rt60 / (1.0 + f / damp_hz)
        return 10.0 ** (-3.0 * t / rt) * band(lo=120.0)(f)

    chans = []
    for _ in range(channels):
        x = shaped_noise(n, g, rng)
        x[: n_of(0.004)] *= np.linspace(0.0, 1.0, n_of(0.004))
        x = np.concatenate([np.zeros(n_of(predelay)), x])
        chans.append(x / np.sqrt(np.sum(x * x)))
    return np.stack(chans, axis=1)


def convolve(x, ir):
    """Linear convolution of mono x with (m, ch) ir; result (len x + m, ch)."""
    n = len(x) + ir.shape[0]
    nfft = 1 << (n - 1).bit_length()
    X = np.fft.rfft(x, nfft)
    out = np.fft.irfft(X[:, None] * np.fft.rfft(ir, nfft, axis=0), nfft, axis=0)
    return out[:n]


def convolve_circular(x, ir):
    """Circular convolution of a loop x (N,) with ir (m, ch), m <= N: the
    tail that runs past the end wraps round to the start, so a loop stays
    seamless.  Result (N, ch)."""
    n = len(x)
    X = np.fft.rfft(x)
    H = np.fft.rfft(ir, n, axis=0)
    return np.fft.irfft(X[:, None] * H, n, axis=0)


def pan_gains(pan):
    """Constant-power pan, -1 left … +1 right."""
    th = (pan + 1.0) * np.pi / 4.0
    return np.cos(th), np.sin(th)


# ----------------------------------------------------------------------------
# finishing and files


def trim_tail(x, thresh_db=-60.0, keep=0.02):
    """Drop the tail once the signal stays below thresh_db of its peak."""
    a = np.abs(x) if x.ndim == 1 else np.abs(x).max(axis=1)
    peak = a.max()
    if peak <= 0:
        return x
    above = np.nonzero(a > peak * db(thresh_db))[0]
    end = min(len(a), above[-1] + 1 + n_of(keep))
    return x[:end]


def remove_dc(x):
    return fft_filter(x, band(lo=18.0, order=2)) if x.ndim == 1 else x


def normalize(x, peak_db=-1.0):
    p = np.max(np.abs(x))
    if p <= 0:
        raise ValueError("silent signal")
    return x * (db(peak_db) / p)


def to_int16(x):
    x = np.clip(x, -1.0, 1.0)
    return np.round(x * 32767.0).astype("<i2")


def write_wav(path, x):
    """16-bit PCM WAV, mono (n,) or stereo (n, 2).  The header has no date."""
    data = to_int16(x)
    ch = 1 if data.ndim == 1 else data.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


def read_wav(path):
    """Read a 16-bit PCM WAV as float mono at its own rate; returns (x, rate)."""
    with wave.open(path, "rb") as w:
        ch = w.getnchannels()
        rate = w.getframerate()
        if w.getsampwidth() != 2:
            raise ValueError(path + ": expected 16-bit PCM")
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)
    data = data.reshape(-1, ch).mean(axis=1) / 32768.0
    return data, rate
