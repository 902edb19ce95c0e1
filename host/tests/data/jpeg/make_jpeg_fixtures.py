#!/usr/bin/python3
"""Writes JPEG files for new image elements made from a JPEG, with the samples each must
decode to (<name>.samples, PIL's own decoding) and a manifest (jpegs.txt: name, width,
height, components, Adobe marker 0/1). The sizes differ from file to file and from the
100 x 100 a caller may claim, so a size not read from the JPEG shows.

gray: a gradient; rgb: a pattern; cmyk: its left half pure cyan, its right half no ink,
written by PIL inverted under an Adobe marker (the samples are the values as stored).
Run with Debian's python3 (PIL installed):

    /usr/bin/python3 host/tests/data/jpeg/make_jpeg_fixtures.py
"""
import io
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, image):
    buf = io.BytesIO()
    image.save(buf, "JPEG", quality=90)
    data = buf.getvalue()
    with open(os.path.join(HERE, name + ".jpg"), "wb") as f:
        f.write(data)
    decoded = Image.open(io.BytesIO(data))
    decoded.load()
    samples = decoded.tobytes()
    adobe = b"Adobe" in data[:200]
    if image.mode == "CMYK":
        assert adobe
        samples = bytes(255 - b for b in samples)  # PIL reads it inverted back
    with open(os.path.join(HERE, name + ".samples"), "wb") as f:
        f.write(samples)
    return "%s %d %d %d %d\n" % (name, image.width, image.height, len(image.getbands()),
                                 1 if adobe else 0)


def main():
    gray = Image.new("L", (41, 19))
    gray.putdata([(x * 6 + y * 3) % 256 for y in range(19) for x in range(41)])
    rgb = Image.new("RGB", (53, 29))
    rgb.putdata([((x * 5) % 256, (y * 9) % 256, ((x + y) * 4) % 256)
                 for y in range(29) for x in range(53)])
    cmyk = Image.new("CMYK", (32, 16))
    cmyk.putdata([(255, 0, 0, 0) if x < 16 else (0, 0, 0, 0)
                  for y in range(16) for x in range(32)])
    manifest = write("gray", gray) + write("rgb", rgb) + write("cmyk", cmyk)
    with open(os.path.join(HERE, "jpegs.txt"), "w") as f:
        f.write(manifest)


if __name__ == "__main__":
    main()
