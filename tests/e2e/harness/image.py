"""A screenshot as packed RGB bytes, with the few measurements that tests of a video player make on it.

Pixel tests run over whole monitors (millions of pixels), so the counting helpers work a row at a time with
bytes.translate and integer bit counts instead of a Python loop over pixels.
"""

import struct
import zlib


def parse_ppm(data):
    """An Image from binary PPM (P6) bytes, 8 or 16 bits a channel."""
    if not data.startswith(b"P6"):
        raise ValueError("not a binary PPM image")
    fields, position = [], 2
    while len(fields) < 3:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position) + 1
            continue
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(int(data[start:position]))
    width, height, maxval = fields
    pixels = data[position + 1:]
    if maxval > 255:  # two bytes a channel, most significant first: keep the high byte
        pixels = pixels[0:width * height * 6:2]
    if len(pixels) < width * height * 3:
        raise ValueError("truncated PPM image")
    return Image(width, height, pixels[:width * height * 3])


def _rect_or_all(image, rect):
    if rect is None:
        return 0, 0, image.width, image.height
    x, y, w, h = rect
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > image.width or y + h > image.height:
        raise ValueError(f"rectangle {rect} is not inside the {image.width}x{image.height} image")
    return x, y, w, h


def _closeness_tables(colour, tolerance):
    """Per channel, a byte table mapping a channel value to 1 when it is within tolerance, else 0."""
    return [bytes(1 if abs(v - c) <= tolerance else 0 for v in range(256)) for c in colour]


class Image:
    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = bytes(pixels)  # RGB, rows top-down, no padding

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} image")
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def row(self, y, x=0, w=None):
        w = self.width - x if w is None else w
        start = (y * self.width + x) * 3
        return self.pixels[start:start + w * 3]

    def crop(self, x, y, w, h):
        x, y, w, h = _rect_or_all(self, (x, y, w, h))
        return Image(w, h, b"".join(self.row(y + r, x, w) for r in range(h)))

    def count_close(self, rect, colour, tolerance=0):
        """How many pixels in rect (x, y, w, h; None for all) are within tolerance of colour on every channel."""
        x, y, w, h = _rect_or_all(self, rect)
        tables = _closeness_tables(colour, tolerance)
        total = 0
        for r in range(y, y + h):
            row = self.row(r, x, w)
            mask = -1
            for channel in range(3):
                mask &= int.from_bytes(row[channel::3].translate(tables[channel]), "big")
            total += mask.bit_count()
        return total

    def fraction_close(self, rect, colour, tolerance=0):
        x, y, w, h = _rect_or_all(self, rect)
        return self.count_close((x, y, w, h), colour, tolerance) / (w * h)

    def is_uniform(self, rect, colour, tolerance=0):
        x, y, w, h = _rect_or_all(self, rect)
        return self.count_close((x, y, w, h), colour, tolerance) == w * h

    def mean_colour(self, rect=None):
        x, y, w, h = _rect_or_all(self, rect)
        sums = [0, 0, 0]
        for r in range(y, y + h):
            row = self.row(r, x, w)
            for channel in range(3):
                sums[channel] += sum(row[channel::3])
        return tuple(s / (w * h) for s in sums)

    def distinct_colours(self, rect=None, limit=1000):
        """The set of colours in rect, stopping once it holds more than limit."""
        x, y, w, h = _rect_or_all(self, rect)
        colours = set()
        for r in range(y, y + h):
            row = self.row(r, x, w)
            colours.update(zip(row[0::3], row[1::3], row[2::3]))
            if len(colours) > limit:
                break
        return colours

    def dark_rows(self, rect=None, threshold=96):
        """Indices (relative to rect) of the rows holding at least one pixel darker than threshold on every
        channel: the rows that text or a dark line passes through."""
        x, y, w, h = _rect_or_all(self, rect)
        dark = bytes(1 if v < threshold else 0 for v in range(256))
        rows = []
        for r in range(h):
            row = self.row(y + r, x, w)
            mask = -1
            for channel in range(3):
                mask &= int.from_bytes(row[channel::3].translate(dark), "big")
            if mask:
                rows.append(r)
        return rows

    def text_lines(self, rect=None, threshold=96, min_gap=2):
        """How many bands of dark rows rect holds (lines of text in a message box); bands separated by fewer
        than min_gap light rows count as one."""
        bands, last = 0, None
        for r in self.dark_rows(rect, threshold):
            if last is None or r - last - 1 >= min_gap:
                bands += 1
            last = r
        return bands

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.row(r) for r in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 1))
                       + chunk(b"IEND", b""))
        return path
