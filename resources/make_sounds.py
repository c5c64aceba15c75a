#!/usr/bin/env python3
"""Makes the ten sound effects in sounds/: float samples in [-1, 1] at RATE, normalised and written
as 16-bit mono PCM.

Run `python3 make_sounds.py` to rewrite them, `python3 make_sounds.py --check` to confirm that the
committed files are what this script makes (a CTest test does so).
"""
import io
import math
import struct
import wave

from gen_support import Rng, run

RATE = 22050


def env_ad(t, attack, decay):
    return t / attack if t < attack else math.exp(-(t - attack) / decay)


def fades(samples, fade_in=0.005, fade_out=0.02):
    n, a, b = len(samples), int(fade_in * RATE), int(fade_out * RATE)
    for i in range(a):
        samples[i] *= i / a
    for i in range(b):
        samples[n - 1 - i] *= i / b
    return samples


def lowpass(samples, a):
    y, out = 0.0, []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def noise(n, seed):
    rng = Rng(seed)
    return [rng.uniform() for _ in range(n)]


def tone(f0_of_t, seconds, harmonics, gain=None):
    """Additive voice: f0 follows f0_of_t, harmonic k weighted by harmonics[k-1] (x gain(freq))."""
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        f0 = f0_of_t(i / RATE)
        phase += 2 * math.pi * f0 / RATE
        s = 0.0
        for k, w in enumerate(harmonics, 1):
            if k * f0 < RATE / 2:
                s += w * (gain(k * f0) if gain else 1.0) * math.sin(k * phase)
        out.append(s)
    return out


def beep():
    return fades([math.sin(2 * math.pi * 1000 * i / RATE) for i in range(int(0.35 * RATE))])


def aircrash():
    dive, total = 1.0, 1.45
    whine = tone(lambda t: 1400 * (250 / 1400) ** min(t / dive, 1.0), total, [1.0, 0.35, 0.15])
    rumble = lowpass(noise(len(whine), 11), 0.05)
    boom = lowpass(noise(len(whine), 12), 0.08)
    out = []
    for i, w in enumerate(whine):
        t = i / RATE
        if t < dive:
            out.append((0.25 + 0.6 * t / dive) * w + 3.0 * (t / dive) * rumble[i])
        else:
            te = t - dive
            thump = math.sin(2 * math.pi * 48 * te) * math.exp(-te / 0.08)
            out.append(6.0 * boom[i] * env_ad(te, 0.004, 0.18) + 0.8 * thump)
    return fades(out)


def drop():
    n = int(0.9 * RATE)
    partials = [(620, 1.0, 0.12), (1480, 0.7, 0.09), (2630, 0.5, 0.07), (3910, 0.35, 0.05),
                (5150, 0.2, 0.04)]
    hits = [(0.0, 1.0), (0.22, 0.55), (0.36, 0.3), (0.45, 0.16), (0.5, 0.08)]
    click = noise(n, 21)
    out = [0.0] * n
    for start, amp in hits:
        s0 = int(start * RATE)
        for i in range(s0, n):
            t = (i - s0) / RATE
            if t > 0.5:
                break
            v = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / d) for f, a, d in partials)
            out[i] += amp * (v + 1.5 * click[i] * math.exp(-t / 0.003))
    return fades(out, 0.001)


def giggle():
    n, syllables, step = int(1.0 * RATE), 7, 0.12
    breath = noise(n, 31)

    def f0(t):
        k = min(int(t / step), syllables - 1)
        return (520 - 22 * k) * (1 + 0.12 * ((t - k * step) / step))

    def formants(f):
        return (math.exp(-((f - 750) / 300) ** 2) + 0.7 * math.exp(-((f - 2300) / 450) ** 2)
                + 0.15)

    voice = tone(f0, 1.0, [1.0 / k for k in range(1, 11)], formants)
    out = []
    for i in range(n):
        t = i / RATE
        k, local = int(t / step), t - int(t / step) * step
        on = k < syllables and local < 0.075
        e = math.sin(math.pi * local / 0.075) if on else 0.0
        h = breath[i] * 0.4 * math.exp(-local / 0.012) if on else 0.0
        out.append(e * voice[i] + h)
    return fades(out)


def gunshot():
    n = int(0.8 * RATE)
    crack, body, tail = noise(n, 41), lowpass(noise(n, 42), 0.15), lowpass(noise(n, 43), 0.03)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(crack[i] * math.exp(-t / 0.012) + 3.0 * body[i] * env_ad(t, 0.001, 0.08)
                   + 0.9 * math.sin(2 * math.pi * 70 * t) * math.exp(-t / 0.05)
                   + 4.0 * tail[i] * env_ad(t, 0.02, 0.25))
    return fades(out, 0.0005)


def jackhammer():
    n, period = int(1.2 * RATE), 1 / 22.0
    grit, rumble = noise(n, 51), lowpass(noise(n, 52), 0.02)
    out = []
    for i in range(n):
        t = i / RATE
        h = t % period
        hit = (grit[i] * math.exp(-h / 0.008) + 0.6 * math.sin(2 * math.pi * 1800 * h)
               * math.exp(-h / 0.01) + 0.8 * math.sin(2 * math.pi * 90 * h) * math.exp(-h / 0.015))
        out.append(hit + 2.5 * rumble[i])
    return fades(out, 0.03, 0.05)


def electric():
    n, rng = int(1.1 * RATE), Rng(61)
    hiss = noise(n, 62)
    sparks = [0.0] * n
    for _ in range(35):
        start, length = rng.next() % (n - 400), 40 + rng.next() % 200
        amp = 0.5 + 0.5 * abs(rng.uniform())
        for j in range(length):
            sparks[start + j] += amp * hiss[start + j] * (1 - j / length)
    out = []
    for i in range(n):
        t = i / RATE
        saw = ((120 * t) % 1.0) * 2 - 1 + 0.5 * (((60 * t) % 1.0) * 2 - 1)
        wobble = 0.7 + 0.3 * math.sin(2 * math.pi * 7 * t) * math.sin(2 * math.pi * 1.3 * t)
        out.append(math.tanh(3.0 * saw) * 0.5 * wobble + sparks[i])
    return fades(out, 0.01, 0.05)


def punch():
    n = int(0.45 * RATE)
    slap = lowpass(noise(n, 71), 0.3)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (45 + 135 * math.exp(-t / 0.04)) / RATE
        out.append(math.sin(phase) * env_ad(t, 0.002, 0.07)
                   + 2.0 * slap[i] * math.exp(-t / 0.015))
    return fades(out, 0.001)


def scream():
    total, rng = 1.3, Rng(81)
    jitter = lowpass([rng.uniform() for _ in range(int(total * RATE))], 0.002)

    def f0(t):
        shape = min(t / 0.25, 1.0) * 400 + 700 - max(0.0, t - 0.9) * 700
        return shape + 40 * math.sin(2 * math.pi * 7 * t) + 600 * jitter[int(t * RATE)]

    def formants(f):
        return (math.exp(-((f - 950) / 250) ** 2) + 0.8 * math.exp(-((f - 1500) / 300) ** 2)
                + 0.5 * math.exp(-((f - 2900) / 500) ** 2) + 0.1)

    voice = tone(f0, total, [1.0, 0.9, 0.7, 0.5, 0.4, 0.3, 0.2, 0.15], formants)
    breath = noise(len(voice), 82)
    out = []
    for i, v in enumerate(voice):
        t = i / RATE
        e = min(t / 0.08, 1.0) * min((total - t) / 0.3, 1.0)
        out.append(math.tanh(2.0 * (v + 0.1 * breath[i])) * e)
    return fades(out)


def whitenoise():
    return fades(noise(int(1.0 * RATE), 91), 0.02, 0.02)


SOUNDS = [("aircrash.wav", aircrash), ("beep.wav", beep), ("Drop.wav", drop),
          ("giggle.wav", giggle), ("Gunshot.wav", gunshot), ("jackhammer.wav", jackhammer),
          ("electric.wav", electric), ("Punch.wav", punch), ("Scream.wav", scream),
          ("whitenoise.wav", whitenoise)]


def wav_bytes(samples, peak):
    top = max(abs(s) for s in samples)
    assert 0.3 <= len(samples) / RATE <= 1.5 and top > 0
    pcm = struct.pack("<%dh" % len(samples), *(int(round(s * peak * 32767 / top)) for s in samples))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    return buf.getvalue()


def outputs():
    files = {}
    for name, make in SOUNDS:
        # White noise at the others' peak sounds far louder than they do.
        peak = 0.5 if name == "whitenoise.wav" else 0.85
        files["sounds/" + name] = lambda make=make, peak=peak: wav_bytes(make(), peak)
    return files


if __name__ == "__main__":
    run(outputs())
