"""What the resource generators share: their random numbers and their write-or-check command line.

The generators use the standard library only and are deterministic, so `--check` can compare the
committed files byte for byte with what the generator makes now.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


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


def main(argv, outputs):
    """Writes each file of outputs ({path under resources/: function making its bytes}) or, with
    --check, writes nothing and fails when a committed file differs from what its function makes."""
    check = "--check" in argv[1:]
    stale = []
    for name, make in outputs.items():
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


def run(outputs):
    sys.exit(main(sys.argv, outputs))
