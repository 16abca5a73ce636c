"""Tiny MPEG-1 Layer III files made of synthesized tones (standard library only).

Mono, 32 kHz, 32 kbit/s: 144-byte frames of two granules of 576 frequency lines. Each
granule sets a few lines to +-1 with Huffman table 1 and leaves the rest zero, so a
decoder's synthesis turns them into steady tones; no bit reservoir is used.
"""

SAMPLE_RATE = 32000
FRAME_BYTES = 144  # 144 * 32000 / 32000, no padding
HEADER = bytes([0xFF, 0xFB, 0x18, 0xC0])  # sync, MPEG-1, Layer III, no CRC, 32 kbit/s, 32 kHz, mono
SIDE_INFO_BYTES = 17
LINE_HZ = SAMPLE_RATE / 2.0 / 576  # width of one frequency line

# Huffman table 1 (values 0 and 1): (x, y) -> (code, length).
TABLE1 = {(0, 0): (0b1, 1), (1, 0): (0b01, 2), (0, 1): (0b001, 3), (1, 1): (0b000, 3)}


class _Bits:
    def __init__(self):
        self.bits = []

    def write(self, value, length):
        for i in range(length - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def to_bytes(self, size):
        out = bytearray(size)
        for i, b in enumerate(self.bits[:size * 8]):
            if b:
                out[i // 8] |= 0x80 >> (i % 8)
        return bytes(out)


def _granule_bits(lines):
    """lines: {index: +1 or -1}. Returns (big_values, huffman bits)."""
    bits = _Bits()
    if not lines:
        return 0, bits
    big_values = max(lines) // 2 + 1
    for pair in range(big_values):
        a = lines.get(2 * pair, 0)
        b = lines.get(2 * pair + 1, 0)
        code, length = TABLE1[(abs(a), abs(b))]
        bits.write(code, length)
        if a:
            bits.write(1 if a < 0 else 0, 1)
        if b:
            bits.write(1 if b < 0 else 0, 1)
    return big_values, bits


def _frame(granules, gain):
    side = _Bits()
    side.write(0, 9)  # main_data_begin: no reservoir
    side.write(0, 5)  # private bits
    side.write(0, 4)  # scfsi
    main = _Bits()
    for lines in granules:
        big_values, bits = _granule_bits(lines)
        side.write(len(bits.bits), 12)  # part2_3_length (no scalefactor bits)
        side.write(big_values, 9)
        side.write(gain if lines else 0, 8)
        side.write(0, 4)  # scalefac_compress
        side.write(0, 1)  # window_switching_flag: long blocks
        for _ in range(3):
            side.write(1, 5)  # table_select
        side.write(7, 4)  # region0_count
        side.write(7, 3)  # region1_count
        side.write(0, 1)  # preflag
        side.write(0, 1)  # scalefac_scale
        side.write(0, 1)  # count1table_select
        main.bits.extend(bits.bits)
    room = FRAME_BYTES - len(HEADER) - SIDE_INFO_BYTES
    assert len(main.bits) <= room * 8, "granule data does not fit in one frame"
    return HEADER + side.to_bytes(SIDE_INFO_BYTES) + main.to_bytes(room)


def line_for(hz):
    return max(1, min(500, int(round(hz / LINE_HZ - 0.5))))


def render(notes, gain=200):
    """notes: a list of (duration in seconds, [frequencies in Hz]); an empty list is a rest.
    Returns the MP3 bytes."""
    granule_seconds = 576.0 / SAMPLE_RATE
    granules = []
    for seconds, freqs in notes:
        count = max(1, int(round(seconds / granule_seconds)))
        lines = {}
        for i, hz in enumerate(freqs):
            lines[line_for(hz)] = 1 if i % 2 == 0 else -1
        granules.extend([lines] * count)
    if len(granules) % 2:
        granules.append({})
    out = bytearray()
    for i in range(0, len(granules), 2):
        out += _frame(granules[i:i + 2], gain)
    return bytes(out)
