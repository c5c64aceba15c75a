#!/usr/bin/env python3
"""Makes every resource file of Vantrel (icon, pictures, sound effects, agreement/about/help texts).

Standard library only and deterministic: run `python3 generate.py` to rewrite the files beside it,
`python3 generate.py --check` to confirm that the committed files are what this script makes.
"""
import io
import math
import os
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


class Rng:
    """xorshift32: our own generator, so the bytes cannot change with the Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self):  # in [-1, 1)
        return self.next() / 2147483648.0 - 1.0


# ---------------------------------------------------------------------------------------------
# Pictures

def bmp_rows(width, height, pixel):
    """24-bit rows, bottom row first, each padded to four bytes; pixel(x, y) gives (r, g, b)."""
    pad = b"\0" * ((4 - width * 3 % 4) % 4)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + pad)
    return b"".join(rows)


def bmp_file(width, height, pixel):
    data = bmp_rows(width, height, pixel)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background_pixel(x, y, rng):
    # Calm steel-blue gradient; faint ripples grow towards the edges so the area under the main
    # window's controls (its first 643 x 381 pixels) stays quiet.
    t = (0.75 * y / 533.0) + (0.25 * x / 799.0)
    base = mix((226, 236, 246), (132, 164, 196), t)
    dx, dy = (x - 321.5) / 321.5, (y - 190.5) / 190.5
    edge = max(0.0, min(1.0, (math.hypot(dx, dy) - 0.8) / 0.8))
    ripple = math.sin(math.hypot(x - 780, y - 560) / 9.0) * (1.0 + 8.0 * edge * edge)
    stripe = math.sin((x + y) / 23.0) * 1.5
    grain = rng.uniform() * 1.2
    return tuple(clamp8(c + ripple + stripe + grain) for c in base)


def make_background():
    rng = Rng(0x5EED0001)
    return bmp_file(800, 534, lambda x, y: background_pixel(x, y, rng))


def close_pixel(x, y):
    # A white disc with a red cross on the dark green of the approved-site window, smoothed by
    # 4 x 4 samples per pixel.
    green, white, red, rim = (0, 128, 0), (255, 255, 255), (196, 16, 16), (0, 80, 0)
    acc = [0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4 - 12.5, y + (sy + 0.5) / 4 - 12.5
            r = math.hypot(px, py)
            if r > 11.5:
                c = green
            elif r > 10.3:
                c = rim
            elif min(abs(px - py), abs(px + py)) < 1.9 and max(abs(px), abs(py)) < 6.2:
                c = red
            else:
                c = white
            for i in range(3):
                acc[i] += c[i] / 16.0
    return tuple(clamp8(v) for v in acc)


def make_close():
    return bmp_file(25, 25, close_pixel)


# The 16 colours of the icon: the classic VGA palette, as (r, g, b).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
MAROON, NAVY, SILVER, GREY, RED, WHITE, BLACK = 1, 4, 7, 8, 9, 15, 0


def icon_index(x, y, size):
    """Palette index of pixel (x, y), or None where the icon is transparent: a red stop sign with
    a white bar over a browser window. The window's frame is placed in whole pixels so that it
    keeps a one-pixel outline at 16 x 16 too."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    du, dv = abs(u - 0.66), abs(v - 0.66)
    octa, apo = max(du, dv, (du + dv) / math.sqrt(2)), 0.32
    if octa <= apo:
        if octa > apo - 0.04:
            return MAROON
        if octa > apo - 0.09:
            return WHITE
        return WHITE if dv < 0.065 and du < 0.17 else RED
    left, right = round(0.03 * size), round(0.80 * size) - 1
    top, bottom = round(0.06 * size), round(0.76 * size) - 1
    if not (left <= x <= right and top <= y <= bottom):
        return None
    if x in (left, right) or y in (top, bottom):
        return BLACK
    if y <= top + round(0.16 * size):
        return WHITE if u > 0.62 and 0.12 < v < 0.20 else NAVY
    if 0.12 < u < 0.5 and any(abs(v - row) < 0.025 for row in (0.34, 0.44, 0.54)):
        return GREY
    return WHITE


def icon_image(size):
    idx = [[icon_index(x, y, size) for x in range(size)]
           for y in range(size)]
    xor, mask = bytearray(), bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row = idx[y]
        for x in range(0, size, 2):
            hi, lo = row[x] or 0, row[x + 1] or 0
            xor.append(hi << 4 | lo)
        xor += b"\0" * ((4 - (size // 2) % 4) % 4)
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                       16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return info + palette + bytes(xor) + bytes(mask)


def make_icon():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, img in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


# ---------------------------------------------------------------------------------------------
# Sound effects: float samples in [-1, 1] at RATE, normalised and written as 16-bit mono PCM.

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


# ---------------------------------------------------------------------------------------------
# Texts, written with CRLF line ends.

EULA_LENGTH = 6672

EULA = [
    "VANTREL END-USER LICENSE AGREEMENT",
    "",
    "Please read this agreement carefully before you use Vantrel. It is a legal agreement between "
    "you (a single person or a single organisation) and the authors of Vantrel about the Vantrel "
    "program together with its sound effects, pictures and texts and any updates that the authors "
    "may later provide (together called \"the Software\"). By selecting the option \"I have read "
    "the agreement and approve.\" and then clicking \"I Agree\" you accept all the terms of this "
    "agreement. If you do not accept them, click \"I Disagree\": Vantrel then ends at once, and "
    "it will show this agreement again the next time it is started.",
    "",
    "1. WHAT THE SOFTWARE DOES",
    "Vantrel watches the web browser windows that are open on your computer and closes pop-up "
    "windows as soon as they appear: windows without a menu bar that a script of another page has "
    "opened, and windows that it recognises as advertisements. After each window it closes it can "
    "play a sound effect that you choose in its main window, or stay silent. You can pause the "
    "watch with the \"Pause\" button, or let one wanted pop-up through by holding down the Shift "
    "key while it opens. Vantrel also keeps a list of approved site addresses.",
    "Only one copy of Vantrel runs at a time, and while it runs its icon stays in the "
    "notification area of the taskbar. The approved site list is kept for your own reference: the "
    "watch does not consult it when it decides which windows to close. Closing the main window of "
    "Vantrel asks whether you want to end the program; answer No to keep it running.",
    "",
    "2. GRANT OF LICENSE",
    "The authors grant you a non-exclusive, free of charge license to install and use the "
    "Software on any number of computers that you own or control, for private or business use. "
    "You may also make copies of the Software for backup purposes and you may give unchanged "
    "copies of the complete Software to others, provided that each copy includes this agreement "
    "and that you charge nothing for it beyond the cost of the medium.",
    "",
    "3. RESTRICTIONS",
    "You may not sell, rent or lease the Software, or offer it as part of a paid service. You may "
    "not remove or change this agreement or any notice of the authors in the Software. You may "
    "not distribute the sound effects, pictures or texts of the Software apart from the program. "
    "You may not use the Software in any way that breaks the law or the rights of others, and you "
    "may not present a changed copy of the Software as the work of the authors.",
    "",
    "4. YOUR INFORMATION",
    "Vantrel collects no personal information and sends none to anyone at all. Its page viewer "
    "opens an address captured during a pause, and so your computer fetches that page over the "
    "network, as any web browser would. It reads the "
    "title, the address and a few properties of the open browser windows only to decide whether "
    "to close them, and it keeps none of them after the program ends. It stores two kinds of "
    "entries in the registry of the current user, below the key Software\\Vantrel: the record "
    "that you have accepted this agreement, and the site addresses that you add to the approved "
    "site list. You can remove these entries at any time by deleting that key; Vantrel will then "
    "show this agreement again at its next start.",
    "",
    "5. SOUND EFFECTS",
    "The sound effects of the Software were made for it by the authors. Vantrel plays them from "
    "wave files in its own folder, and you may replace those files with sounds of your own for "
    "your own use. Some effects are loud or startling: set the volume of your computer to a "
    "comfortable level before you choose one, and choose Silent wherever a sound could disturb "
    "the people around you.",
    "",
    "6. INSTALLING AND REMOVING",
    "The Software needs no installation beyond placing the program and its sound files together "
    "in one folder. It changes no settings of your web browser or of your computer, and it runs "
    "only while you keep it running. To remove it, end the program, delete its folder and, if you "
    "wish, delete the registry key named in section 4.",
    "",
    "7. OWNERSHIP",
    "The Software is licensed, not sold. The authors keep all rights, title and interest in the "
    "Software, including its sound effects, pictures and texts, and all copies of it. This "
    "agreement gives you no rights in any name or mark of the authors.",
    "",
    "8. WEB CONTENT",
    "Vantrel does not read, change or judge the content of web pages. The authors are not "
    "responsible for the content of any site or advertisement, for windows that the Software "
    "closes or leaves open, or for anything that you typed into a window before it was closed. "
    "Some sites need pop-up windows to work properly; pause Vantrel while you use such sites.",
    "",
    "9. NO WARRANTY",
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
    "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR "
    "PURPOSE AND NON-INFRINGEMENT. THE AUTHORS DO NOT WARRANT THAT THE SOFTWARE WILL CLOSE EVERY "
    "POP-UP WINDOW, THAT IT WILL NEVER CLOSE A WINDOW THAT YOU WANTED, OR THAT IT WILL RUN "
    "WITHOUT INTERRUPTION OR ERROR. THE WHOLE RISK AS TO THE QUALITY AND PERFORMANCE OF THE "
    "SOFTWARE LIES WITH YOU.",
    "",
    "10. LIMITATION OF LIABILITY",
    "TO THE FULLEST EXTENT ALLOWED BY LAW, IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY "
    "DAMAGES WHATSOEVER, INCLUDING WITHOUT LIMITATION DIRECT, INDIRECT, SPECIAL, INCIDENTAL OR "
    "CONSEQUENTIAL DAMAGES, LOSS OF DATA, LOSS OF PROFITS OR BUSINESS INTERRUPTION, ARISING OUT "
    "OF THE USE OF OR THE INABILITY TO USE THE SOFTWARE, EVEN IF THE AUTHORS HAVE BEEN ADVISED OF "
    "THE POSSIBILITY OF SUCH DAMAGES. SOME PLACES DO NOT ALLOW THE EXCLUSION OR LIMITATION OF "
    "LIABILITY, SO THE ABOVE LIMITATION MAY NOT APPLY TO YOU.",
    "",
    "11. TERMINATION",
    "This agreement stays in force until it ends. It ends at once, without notice from the "
    "authors, if you fail to comply with any of its terms. You may end it at any time by removing "
    "all copies of the Software from your computers. When it ends you must stop using the "
    "Software and remove all copies of it.",
    "",
    "12. SUPPORT AND UPDATES",
    "The authors are under no obligation to provide support, maintenance or updates for the "
    "Software. Any update that they provide is part of the Software and is covered by this "
    "agreement unless it comes with an agreement of its own.",
    "",
    "13. GENERAL",
    "This agreement is the entire agreement between you and the authors about the Software and "
    "replaces any earlier statement about it. If any part of this agreement is held to be invalid "
    "or unenforceable, the remaining parts stay in force. A failure of the authors to enforce a "
    "term is not a waiver of that term.",
    "",
    "If you have read this agreement and accept its terms, select \"I have read the agreement and "
    "approve.\" and then click \"I Agree\" to start using Vantrel.",
]

ABOUT = [
    "",
    "\t" + " " * 26 + "What's Vantrel?",
    "    Most web browsers now come with a pop-up blocker of their own, and that is a good",
    "thing. Vantrel is still on offer because those blockers do not catch everything:",
    "pop-under windows and other advertisements still find their way onto the screen.",
    "Vantrel keeps watching for them, so that whatever gets past the blocker of your web",
    "browser is closed all the same.",
    "    Vantrel erases each pop-up page while the page is still trying to appear. It checks",
    "the open browser windows again and again, a hundred times every second, so it also",
    "defeats piggyback pop-ups that open from another pop-up, and it empties some flashing",
    "banner windows before they get going. Each time a pop-up is closed, Vantrel can play a",
    "sound effect: some of them are satisfying, some are just funny. If you prefer quiet,",
    "choose Silent and Vantrel works without a sound, with only its icon in the notification",
    "area of the taskbar to show that it is running. To choose a sound, click the arrow of",
    "the sound selector in the main window of Vantrel and pick one of the ten effects from",
    "the list. The effect you pick is played the next time a pop-up is closed, and you can",
    "change it whenever you like; the new choice counts from the next pop-up on. Enjoy the",
    "quiet screen.",
]

QHELP_LABEL, QHELP_TEXT = 7, 16
QHELP_ENTRIES = [
    ("Start:", ["Click the \"Start\" button to begin protection against pop-up advertisements and",
                "pop-up active server pages in your web browser. The Vantrel icon appears in the",
                "notification area of the taskbar."]),
    ("Pause:", ["Click \"Pause\" to let pop-ups through. The button then reads \"Resume\", and "
                "Vantrel",
                "keeps running without closing pop-ups, so that wanted pop-ups can be seen."]),
    ("Resume:", ["Click \"Resume\" to end the pause. Vantrel closes pop-ups again."]),
    ("Exit:", ["Click the \"Exit\" button to end Vantrel."]),
    ("Shift:", ["Hold down the Shift key while a wanted pop-up opens. Vantrel pauses only while",
                "the key is held."]),
    ("Sounds:", ["Click the arrow of the sound selector and pick one of the ten sound effects;",
                 "it plays each time a pop-up is closed. Pick \"Silent\" for no sound."]),
]


def qhelp_lines():
    lines = ["", " " * 71 + "Vantrel Quick Help", "", "", ""]
    for n, (label, text) in enumerate(QHELP_ENTRIES):
        if n:
            lines.append("")
        lines.append(" " * QHELP_LABEL + label.ljust(QHELP_TEXT - QHELP_LABEL) + text[0])
        lines += [" " * QHELP_TEXT + t for t in text[1:]]
    return lines


def crlf_text(lines, final_break):
    assert not any("\r" in line or "\n" in line for line in lines)
    text = "\r\n".join(lines) + ("\r\n" if final_break else "")
    assert text.isascii()
    return text.encode("ascii")


def make_eula():
    # Lines are separated, so the agreement ends without a line break after its last line.
    data = crlf_text(EULA, final_break=False)
    assert len(data) == EULA_LENGTH, "the agreement must be %d characters, is %d" % (
        EULA_LENGTH, len(data))
    return data


def make_about():
    assert len(ABOUT) == 18 and all(len(line) <= 89 for line in ABOUT)
    data = crlf_text(ABOUT, final_break=True)
    assert 1200 <= len(data) <= 1400, len(data)
    return data


def make_qhelp():
    lines = qhelp_lines()
    assert all(len(line) <= 104 for line in lines)
    data = crlf_text(lines, final_break=True)
    assert 900 <= len(data) <= 1100, len(data)
    return data


def outputs():
    files = {
        "vantrel.ico": make_icon,
        "background.bmp": make_background,
        "close.bmp": make_close,
        "eula.txt": make_eula,
        "about.txt": make_about,
        "qhelp.txt": make_qhelp,
    }
    for name, make in SOUNDS:
        peak = 0.5 if name == "whitenoise.wav" else 0.85
        files["sounds/" + name] = lambda make=make, peak=peak: wav_bytes(make(), peak)
    return files


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    for name, make in outputs().items():
        path = os.path.join(HERE, name)
        data = make()
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("differs from the generator: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
