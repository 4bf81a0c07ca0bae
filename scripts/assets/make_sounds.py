#!/usr/bin/env python3
"""Synthesises the app's sound clips as 44.1 kHz 16-bit mono WAV files, with the Python standard
library only.

All clips share two voices, a soft mallet ("bell") and a warm pad, in F major, so the effects
sound like they belong to the music. Every clip starts and ends at silence; the music is a seamless
loop. Output is deterministic: the same script always writes the same bytes.

    python3 scripts/assets/make_sounds.py [--out assets]
"""

import argparse
import array
import math
import pathlib
import random
import wave

RATE = 44100
TAU = math.tau


def seconds(n):
    return int(round(n * RATE))


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def db(value):
    return 10.0 ** (value / 20.0)


def buffer(length):
    return array.array("d", bytes(8 * length))


def mix_into(dest, src, start, gain=1.0, wrap=False):
    """Adds `src` into `dest` from sample `start`; with `wrap` the part past the end continues at
    the beginning (for loops), else it is dropped."""
    n = len(dest)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dest[j] += v * gain


# ---------------------------------------------------------------------------------------------
# Voices


def fade(length, i):
    """Raised-cosine ramp from 0 to 1 over `length` samples, evaluated at sample i."""
    return 1.0 if i >= length else 0.5 - 0.5 * math.cos(math.pi * i / length)


def bell(freq, duration, brightness=1.0, decay=1.0, release=0.08):
    """Soft mallet: a few partials that die away, the upper ones faster. `duration` gates the
    note; it then releases over `release` seconds."""
    partials = [(1.0, 1.0, 1.0), (2.0, 0.30 * brightness, 2.2), (3.0, 0.10 * brightness, 3.5),
                (4.07, 0.05 * brightness * brightness, 5.0)]
    tau = 0.55 * decay
    gate = seconds(duration)
    total = gate + seconds(release)
    attack = seconds(0.004)
    out = buffer(total)
    for ratio, amp, speed in partials:
        f = freq * ratio
        if f > 16000 or amp <= 0:
            continue
        w = TAU * f / RATE
        k = math.exp(-speed / (tau * RATE))
        env = amp
        for i in range(total):
            out[i] += env * math.sin(w * i)
            env *= k
    tail = total - gate
    for i in range(total):
        g = fade(attack, i)
        if i >= gate:
            g *= 0.5 + 0.5 * math.cos(math.pi * (i - gate) / tail)
        out[i] *= g
    return out


def wavetable(partials, size=4096):
    table = [sum(a * math.sin(TAU * n * i / size) for n, a in partials) for i in range(size)]
    peak = max(abs(v) for v in table)
    return [v / peak for v in table] + [table[0] / peak]


PAD_TABLE = wavetable([(n, 1.0 / n ** 1.7) for n in range(1, 7)])
BRASS_TABLE = wavetable([(n, 1.0 / n ** 1.15) for n in range(1, 9)])


def pad(notes, duration, attack=0.9, release=1.4, table=PAD_TABLE, detune_cents=5.0):
    """A sustained chord: every note is two slightly detuned oscillators, which gives the slow
    shimmer; slow attack and release."""
    gate = seconds(duration)
    total = gate + seconds(release)
    out = buffer(total)
    size = len(table) - 1
    for note in notes:
        for cents in (-detune_cents, detune_cents):
            step = midi_hz(note) * 2.0 ** (cents / 1200.0) * size / RATE
            phase = (note * 977 + cents * 13) % size  # fixed, unrelated start phases
            for i in range(total):
                k = int(phase)
                frac = phase - k
                out[i] += table[k] + (table[k + 1] - table[k]) * frac
                phase += step
                if phase >= size:
                    phase -= size
    a, r = seconds(attack), total - gate
    scale = 1.0 / (2 * len(notes))
    for i in range(total):
        g = fade(a, i)
        if i >= gate:
            g *= 0.5 + 0.5 * math.cos(math.pi * (i - gate) / r)
        out[i] *= g * scale
    return out


def glide(f0, f1, duration, brightness=0.5, attack=0.005):
    """A mallet-like tone whose pitch slides exponentially from f0 to f1; ends at silence."""
    total = seconds(duration)
    out = buffer(total)
    phase = 0.0
    a = seconds(attack)
    for i in range(total):
        t = i / total
        f = f0 * (f1 / f0) ** t
        phase += TAU * f / RATE
        tone = math.sin(phase) + 0.25 * brightness * math.sin(2 * phase) + 0.08 * brightness * math.sin(3 * phase)
        env = fade(a, i) * (1.0 - t) ** 1.6
        out[i] = tone * env
    return out


# ---------------------------------------------------------------------------------------------
# Reverb (Freeverb-style: parallel damped combs, then series all-passes), mono.

COMB_DELAYS = (1116, 1188, 1277, 1356, 1422, 1491)
ALLPASS_DELAYS = (556, 441, 341)


def reverb(signal, feedback=0.82, damp=0.35, wet=0.25):
    n = len(signal)
    acc = buffer(n)
    for delay in COMB_DELAYS:
        line = [0.0] * delay
        store = 0.0
        pos = 0
        for i in range(n):
            y = line[pos]
            store = y * (1.0 - damp) + store * damp
            line[pos] = signal[i] + store * feedback
            acc[i] += y
            pos += 1
            if pos == delay:
                pos = 0
    for delay in ALLPASS_DELAYS:
        line = [0.0] * delay
        pos = 0
        for i in range(n):
            y = line[pos]
            x = acc[i]
            acc[i] = y - x
            line[pos] = x + y * 0.5
            pos += 1
            if pos == delay:
                pos = 0
    gain = wet / len(COMB_DELAYS)
    out = buffer(n)
    for i in range(n):
        out[i] = signal[i] + acc[i] * gain
    return out


# ---------------------------------------------------------------------------------------------
# Finishing: trim, fades, level, file.


def finish(signal, peak_dbfs, fade_in=0.002, fade_out=0.015, floor_db=-60.0):
    """Cuts the silent tail, fades both ends to zero and scales to the given peak."""
    peak = max(abs(v) for v in signal) or 1.0
    floor = peak * db(floor_db)
    end = len(signal)
    while end > 1 and abs(signal[end - 1]) < floor:
        end -= 1
    out = array.array("d", signal[:end])
    fi, fo = max(1, seconds(fade_in)), max(1, min(seconds(fade_out), end // 2))
    for i in range(min(fi, end)):
        out[i] *= fade(fi, i)
    for i in range(fo):
        out[end - 1 - i] *= fade(fo, i)
    return normalise(out, peak_dbfs)


def normalise(signal, peak_dbfs):
    peak = max(abs(v) for v in signal) or 1.0
    g = db(peak_dbfs) / peak
    return array.array("d", (v * g for v in signal))


def write_wav(path, signal):
    path.parent.mkdir(parents=True, exist_ok=True)
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in signal))
    if pcm.itemsize != 2:
        raise RuntimeError("16-bit samples need a 2-byte short")
    if array.array("h", [1]).tobytes()[0] != 1:
        pcm.byteswap()  # WAV is little-endian
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())
    rms = math.sqrt(sum(v * v for v in signal) / len(signal))
    peak = max(abs(v) for v in signal)
    print(f"wrote {path}: {len(signal) / RATE:.3f} s, peak {20 * math.log10(peak):.1f} dBFS, "
          f"rms {20 * math.log10(rms):.1f} dBFS, {path.stat().st_size} bytes")


# ---------------------------------------------------------------------------------------------
# The clips

NOTES = {"F2": 41, "D2": 38, "Bb2": 46, "C3": 48, "D3": 50, "E3": 52, "F3": 53, "G3": 55, "A3": 57, "Bb3": 58,
     "C4": 60, "D4": 62, "E4": 64, "F4": 65, "G4": 67, "A4": 69, "Bb4": 70, "C5": 72, "D5": 74,
     "E5": 76, "F5": 77, "G5": 79, "A5": 81, "C6": 84, "F6": 89, "A6": 93, "C7": 96}


def click():
    rng = random.Random(7)
    total = seconds(0.045)
    out = buffer(total)
    for i in range(total):
        t = i / RATE
        body = math.sin(TAU * 1760 * t) + 0.35 * math.sin(TAU * 3520 * t + 0.7)
        noise = rng.uniform(-1.0, 1.0) * math.exp(-t / 0.0015) * 0.5
        out[i] = (body * math.exp(-t / 0.007) + noise) * fade(seconds(0.0006), i)
    return finish(out, -6.0, fade_in=0.0005, fade_out=0.01)


def good_move():
    out = buffer(seconds(1.6))
    mix_into(out, bell(midi_hz(NOTES["C6"]), 0.12, brightness=1.0, decay=0.7), 0, 0.8)
    mix_into(out, bell(midi_hz(NOTES["F6"]), 0.6, brightness=1.0, decay=0.8, release=0.2), seconds(0.075))
    mix_into(out, bell(midi_hz(NOTES["A5"]), 0.6, brightness=0.6, decay=0.8, release=0.2), seconds(0.075), 0.35)
    return finish(reverb(out, feedback=0.72, wet=0.18), -3.0)


def unconnected_move():
    out = buffer(seconds(1.0))
    mix_into(out, bell(midi_hz(NOTES["C5"]), 0.22, brightness=0.35, decay=0.6), 0)
    return finish(reverb(out, feedback=0.72, wet=0.14), -8.0)


def cell_deleted():
    out = buffer(seconds(1.0))
    mix_into(out, glide(880.0, 300.0, 0.26, brightness=0.6), 0)
    return finish(reverb(out, feedback=0.72, wet=0.14), -5.0)


def wrong_move():
    """A soft low double-bump with a slight beating between two close pitches."""
    total = seconds(0.34)
    out = buffer(total)
    for start, length, gain in ((0.0, 0.13, 1.0), (0.15, 0.19, 0.8)):
        s, n = seconds(start), seconds(length)
        for i in range(n):
            t = i / RATE
            drop = 1.0 + 0.12 * math.exp(-t / 0.02)
            tone = 0.0
            for f in (146.8, 151.0):
                ph = TAU * f * drop * t
                tone += math.sin(ph) + 0.3 * math.sin(2 * ph) + 0.18 * math.sin(3 * ph) + 0.08 * math.sin(5 * ph)
            env = fade(seconds(0.004), i) * math.sin(math.pi * min(1.0, i / n)) ** 0.6 * math.exp(-t / 0.09)
            out[s + i] += tone * env * gain
    return finish(out, -4.0)


def victory():
    """A short fanfare: pick-up triplet, a rising arpeggio, a held major chord with sparkle."""
    out = buffer(seconds(5.0))
    beat = 0.5
    lead = [("C5", 0.0, 0.14), ("C5", 1 / 3, 0.14), ("C5", 2 / 3, 0.14), ("F5", 1.0, 0.8),
            ("A5", 2.0, 0.35), ("C6", 2.5, 0.35), ("F6", 3.0, 1.8)]  # (note, beat, held seconds)
    for name, at, hold in lead:
        mix_into(out, bell(midi_hz(NOTES[name]), hold, brightness=1.0, decay=1.2), seconds(at * beat))
        mix_into(out, pad([NOTES[name]], hold, attack=0.02, release=0.18, table=BRASS_TABLE, detune_cents=4.0),
                 seconds(at * beat), 0.9)
    chord = [NOTES["F4"], NOTES["A4"], NOTES["C5"], NOTES["F5"]]
    mix_into(out, pad(chord, 1.3, attack=0.05, release=1.0, table=BRASS_TABLE), seconds(3.0 * beat), 1.2)
    mix_into(out, pad([NOTES["F3"], NOTES["C4"]], 1.3, attack=0.05, release=1.0), seconds(3.0 * beat), 0.9)
    for i, name in enumerate(("C6", "F6", "A6", "C7", "A6", "F6")):
        mix_into(out, bell(midi_hz(NOTES[name]), 0.1, brightness=0.5, decay=0.5), seconds(3.0 * beat + 0.12 + i * 0.11), 0.22)
    return finish(reverb(out, feedback=0.8, wet=0.22), -3.0, fade_out=0.05)


# Background loop: 16 bars of 4/4 at 100 BPM in F major, Fmaj7 | Dm7 | Bbmaj7 (two bars each) |
# Csus4 | C, played twice; the second time a melody joins. Tails run over the loop's end and are
# wrapped to its start, so the loop joins without a seam.

BPM = 100
BEAT = 60.0 / BPM
BAR = 4 * BEAT
PROGRESSION = [  # (pad voicing, bass, arpeggio tones, bars)
    (["F3", "A3", "C4", "E4"], "F2", ["F4", "A4", "C5", "E5"], 2),
    (["D3", "A3", "C4", "F4"], "D2", ["D4", "F4", "A4", "C5"], 2),
    (["F3", "A3", "Bb3", "D4"], "Bb2", ["D4", "F4", "A4", "Bb4"], 2),
    (["F3", "G3", "C4", "F4"], "C3", ["C4", "F4", "G4", "C5"], 1),
    (["E3", "G3", "C4", "E4"], "C3", ["C4", "E4", "G4", "C5"], 1),
]
ARPEGGIO = [(0.0, 0), (1.0, 2), (1.5, 1), (2.5, 3), (3.0, 2)]  # (beat, chord tone)
MELODY = [  # (bar within the second half, beat, length in beats, note)
    (0, 0.0, 1.5, "C5"), (0, 1.5, 0.5, "A4"), (0, 2.0, 1.0, "C5"), (0, 3.0, 1.0, "E5"),
    (1, 0.0, 2.0, "E5"), (1, 2.0, 2.0, "C5"),
    (2, 0.0, 1.5, "D5"), (2, 1.5, 0.5, "C5"), (2, 2.0, 2.0, "A4"),
    (3, 0.0, 1.0, "C5"), (3, 1.0, 1.0, "D5"), (3, 2.0, 2.0, "F5"),
    (4, 0.0, 1.5, "D5"), (4, 1.5, 0.5, "C5"), (4, 2.0, 1.0, "D5"), (4, 3.0, 1.0, "F5"),
    (5, 0.0, 2.0, "F5"), (5, 2.0, 2.0, "D5"),
    (6, 0.0, 1.5, "F5"), (6, 1.5, 0.5, "G5"), (6, 2.0, 2.0, "C5"),
    (7, 0.0, 1.0, "E5"), (7, 1.0, 1.0, "D5"), (7, 2.0, 2.0, "C5"),
]


def background():
    rng = random.Random(2024)
    length = seconds(16 * BAR)
    dry = buffer(length)
    cache = {}

    def note(kind, *key):
        if (kind, key) not in cache:
            cache[(kind, key)] = kind(*key)
        return cache[(kind, key)]

    bar = 0
    for _ in range(2):
        for voicing, bass, tones, bars in PROGRESSION:
            chord = tuple(NOTES[n] for n in voicing)
            mix_into(dry, note(pad, chord, bars * BAR - 0.2), seconds(bar * BAR), 0.55, wrap=True)
            for _ in range(bars):
                start = seconds(bar * BAR)
                for b, beats, gain in ((0.0, 2.5, 0.5), (2.5, 1.5, 0.3)):
                    mix_into(dry, note(bell, midi_hz(NOTES[bass]), beats * BEAT, 0.5, 2.0, 0.15),
                             start + seconds(b * BEAT), gain, wrap=True)
                for b, idx in ARPEGGIO:
                    velocity = 0.16 + 0.05 * rng.random()
                    mix_into(dry, note(bell, midi_hz(NOTES[tones[idx]]), 0.4, 0.7, 1.3, 0.2),
                             start + seconds(b * BEAT), velocity, wrap=True)
                bar += 1
    for bar, at, beats, name in MELODY:
        start = seconds((8 + bar) * BAR + at * BEAT)
        mix_into(dry, note(bell, midi_hz(NOTES[name]), beats * BEAT, 0.9, 1.8, 0.25), start, 0.32, wrap=True)

    # Run the reverb over the loop's end followed by the loop, so it starts in its steady state.
    preroll = seconds(3.0)
    wet = reverb(dry[length - preroll:] + dry, feedback=0.84, damp=0.4, wet=0.35)[preroll:]
    # Start at the quietest zero crossing of the first 30 ms: no click when playback begins.
    best = min((i for i in range(1, seconds(0.03)) if (wet[i - 1] <= 0.0) != (wet[i] <= 0.0)),
               key=lambda i: abs(wet[i]) + abs(wet[i] - wet[i - 1]))
    return normalise(wet[best:] + wet[:best], -9.0)


CLIPS = {"click": click, "good_move": good_move, "unconnected_move": unconnected_move,
         "cell_deleted": cell_deleted, "wrong_move": wrong_move, "victory": victory,
         "background": background}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parents[2] / "assets"),
                        help="asset root to write into (default: the repository's assets/)")
    parser.add_argument("clips", nargs="*", metavar="CLIP", help=f"only these clips (default: all): {', '.join(CLIPS)}")
    args = parser.parse_args()
    unknown = [name for name in args.clips if name not in CLIPS]
    if unknown:
        parser.error(f"unknown clip: {', '.join(unknown)}")
    for name in args.clips or CLIPS:
        write_wav(pathlib.Path(args.out) / "Media" / f"{name}.wav", CLIPS[name]())


if __name__ == "__main__":
    main()
