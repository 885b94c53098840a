"""Synthesised sounds for the demo catalogue: drums, basses, chords, Indian percussion and
plucked melodies, all from seeded random generators so that every run makes the same bytes."""

import base64
import io
import struct
import wave
import zlib

import numpy as np

RATE = 44100
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def frequency(midi_note):
    return 440.0 * 2 ** ((midi_note - 69) / 12)


def key_root(key, octave=3):
    """The MIDI note of a key's root ("A#m" -> A#) in the given octave (C3 = 48)."""
    return 12 * (octave + 1) + NOTE_NAMES.index(key.rstrip("m"))


def _env(n, attack=0.002, decay=0.2):
    t = np.arange(n) / RATE
    return np.minimum(1.0, t / max(attack, 1e-6)) * np.exp(-t / decay)


def kick(rng, length=0.5):
    n = int(RATE * length)
    t = np.arange(n) / RATE
    pitch = 45 + 90 * np.exp(-t / 0.04)
    phase = 2 * np.pi * np.cumsum(pitch) / RATE
    return np.sin(phase) * _env(n, 0.001, 0.18) + 0.05 * rng.standard_normal(n) * _env(n, 0.0005, 0.005)


def snare(rng, length=0.35):
    n = int(RATE * length)
    t = np.arange(n) / RATE
    return 0.6 * rng.standard_normal(n) * _env(n, 0.001, 0.07) + 0.4 * np.sin(2 * np.pi * 185 * t) * _env(n, 0.001, 0.05)


def hat(rng, length=0.12, open_=False):
    n = int(RATE * (0.4 if open_ else length))
    noise = np.diff(rng.standard_normal(n + 1))
    return 0.35 * noise * _env(n, 0.0005, 0.15 if open_ else 0.025)


def clap(rng, length=0.3):
    n = int(RATE * length)
    out = np.zeros(n)
    for k, at in enumerate((0, 0.008, 0.017)):
        start = int(at * RATE)
        out[start:] += (0.7 - 0.15 * k) * rng.standard_normal(n - start) * _env(n - start, 0.0005, 0.04 + 0.03 * (k == 2))
    return out


def tabla(rng, note, length=0.45, bend=1.25):
    n = int(RATE * length)
    t = np.arange(n) / RATE
    f = frequency(note) * (1 + (bend - 1) * np.exp(-t / 0.03))
    phase = 2 * np.pi * np.cumsum(f) / RATE
    body = np.sin(phase) + 0.3 * np.sin(2 * phase) + 0.15 * np.sin(3.01 * phase)
    return 0.6 * body * _env(n, 0.001, 0.16) + 0.2 * rng.standard_normal(n) * _env(n, 0.0005, 0.01)


def bass_note(note, length, shape="saw"):
    n = int(RATE * length)
    t = np.arange(n) / RATE
    f = frequency(note)
    if shape == "808":
        phase = 2 * np.pi * np.cumsum(f * (1 + 0.5 * np.exp(-t / 0.02))) / RATE
        return np.tanh(1.6 * np.sin(phase)) * _env(n, 0.002, 0.6)
    saw = sum(np.sin(2 * np.pi * f * k * t) / k for k in range(1, 9))
    return 0.5 * saw * _env(n, 0.004, length * 0.6)


def chord_voice(notes, length, rng):
    n = int(RATE * length)
    t = np.arange(n) / RATE
    left, right = np.zeros(n), np.zeros(n)
    for note in notes:
        f = frequency(note)
        for k, amp in ((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.06)):
            detune = 1 + 0.002 * rng.standard_normal()
            left += amp * np.sin(2 * np.pi * f * k * detune * t)
            right += amp * np.sin(2 * np.pi * f * k / detune * t + 0.3)
    env = np.minimum(1, t / 0.01) * np.exp(-t / (length * 0.9))
    scale = 0.22 / max(1, len(notes))
    return np.stack([left * env * scale * 2, right * env * scale * 2])


def pluck(rng, note, length):
    """A Karplus-Strong string."""
    n = int(RATE * length)
    period = max(2, int(RATE / frequency(note)))
    buffer = rng.uniform(-1, 1, period)
    out = np.empty(n)
    for start in range(0, n, period):
        block = min(period, n - start)
        out[start:start + block] = buffer[:block]
        buffer = 0.996 * 0.5 * (buffer + np.roll(buffer, -1))
    return 0.5 * out


def place(track, sound, at):
    """Mixes sound (mono or stereo) into track from sample position at, cut at the track's end."""
    at = int(at)
    if at >= track.shape[-1]:
        return
    end = min(track.shape[-1], at + sound.shape[-1])
    track[..., at:end] += sound[..., :end - at]


def normalise(samples, peak=0.89):
    top = np.max(np.abs(samples)) or 1.0
    return samples * (peak / top)


def wav_bytes(samples):
    """16-bit WAV of mono (n) or stereo (2, n) samples."""
    data = np.clip(samples, -1, 1)
    channels = 1 if data.ndim == 1 else data.shape[0]
    frames = (data if data.ndim == 1 else data.T).reshape(-1)
    pcm = (frames * 32767).astype("<i2").tobytes()
    out = io.BytesIO()
    with wave.open(out, "wb") as file:
        file.setnchannels(channels)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(pcm)
    return out.getvalue()


def peaks(samples, count=200):
    """The waveform as count bytes (0 to 255: the loudest sample of each slice), base64."""
    mono = np.abs(samples if samples.ndim == 1 else samples.max(axis=0))
    slices = np.array_split(mono, count)
    values = [int(round(255 * min(1.0, float(s.max()) if len(s) else 0.0))) for s in slices]
    return base64.b64encode(bytes(values)).decode()


def png_bytes(pixels):
    """A PNG of an (h, w, 3) array of 0..255 values."""
    h, w, _ = pixels.shape
    raw = b"".join(b"\x00" + pixels[y].astype(np.uint8).tobytes() for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cover(color_a, color_b, rng, size=256):
    """A diagonal gradient between two colours with a few soft rings."""
    y, x = np.mgrid[0:size, 0:size] / (size - 1)
    mix = (x + y) / 2
    a, b = np.array(color_a, float), np.array(color_b, float)
    image = a * (1 - mix[..., None]) + b * mix[..., None]
    for _ in range(4):
        cx, cy, r = rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.35)
        ring = np.exp(-((np.hypot(x - cx, y - cy) - r) ** 2) / 0.0015)
        image += 70 * ring[..., None]
    return png_bytes(np.clip(image, 0, 255))


def midi_file(notes, ppq, bpm):
    """A format-0 standard MIDI file of [start, length, note, velocity] notes in ticks."""
    events = []
    for start, length, note, velocity in notes:
        events.append((start, 1, bytes([0x90, note, max(1, velocity)])))
        events.append((start + length, 0, bytes([0x80, note, 0])))
    events.sort(key=lambda e: (e[0], e[1]))

    def vlq(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.append(0x80 | (value & 0x7F))
            value >>= 7
        return bytes(reversed(out))

    tempo = int(60_000_000 / bpm)
    track = b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big")
    now = 0
    for at, _, data in events:
        track += vlq(at - now) + data
        now = at
    track += b"\x00\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq) + b"MTrk" + struct.pack(">I", len(track)) + track)


def midi_shape(notes, ppq, beats, columns=32):
    """A small picture of a clip: for each of 32 time slices the highest note sounding, base64."""
    out = []
    for column in range(columns):
        at = column * beats * ppq / columns
        sounding = [n[2] for n in notes if n[0] <= at < n[0] + n[1]]
        out.append(max(sounding) * 2 if sounding else 0)
    return base64.b64encode(bytes(out)).decode()
