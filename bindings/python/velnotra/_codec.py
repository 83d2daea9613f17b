"""The text scrambling codecs, with the guards the command-line tool applies.

The library itself cuts and bends without a word: a count header holds the
length modulo 128, a length header its low 18 bits, and bytes that are not
well-formed UTF-8 come back as other bytes.  Here each of these is refused
with VelnotraError unless the caller opts in: ``truncate=True`` to keep only
what the header carries, ``lossy=True`` to scramble a text that would not
come back as it is.
"""

import ctypes
from typing import NamedTuple, Optional

from . import _convert
from ._convert import Text
from ._errors import VelnotraError
from ._library import export

__all__ = ["COUNT_HEADER_CAPACITY", "LENGTH_HEADER_CAPACITY", "scramble", "unscramble",
           "write_length_header", "read_length_header"]

# The longest payload each header carries exactly.
COUNT_HEADER_CAPACITY = 127
LENGTH_HEADER_CAPACITY = 0x3FFFF

_COUNT_PROFILES = {1, 2, 3}
_SCRAMBLERS = {1: "l0516232", 3: "v0943163", 4: "x0798707"}
_UNSCRAMBLERS = {1: "k0250851", 2: "z0242268", 3: "n0347722", 4: "v0850872"}


def _check_profile(profile: int) -> None:
    if profile not in (0, 1, 2, 3, 4) or isinstance(profile, bool):
        raise VelnotraError(f"profile must be 0, 1, 2, 3 or 4, not {profile!r}")


def _header_size(profile: int) -> int:
    return 1 if profile in _COUNT_PROFILES else 4


def _capacity(profile: int) -> int:
    return COUNT_HEADER_CAPACITY if profile in _COUNT_PROFILES else LENGTH_HEADER_CAPACITY


def _header_name(profile: int) -> str:
    return "count header" if profile in _COUNT_PROFILES else "length header"


def _sequence_length(byte: int) -> int:
    # The scrambler's byte classes; scrambled lead bytes keep their class, so
    # the unscrambler walks a scrambled payload by the same lengths.
    for lowest, length in ((0xFC, 6), (0xF8, 5), (0xF0, 4), (0xE0, 3), (0xC0, 2)):
        if byte >= lowest:
            return length
    return 1


def _whole_sequences_within(data: bytes, limit: int) -> int:
    """The longest prefix of whole sequences that fits in limit bytes."""
    end = 0
    while end < len(data):
        following = end + _sequence_length(data[end])
        if following > limit:
            break
        end = following
    return end


def _first_malformed(data: bytes) -> int:
    """Where data stops being UTF-8 as the scrambler walks it: a stray
    continuation byte or a sequence cut short."""
    at = 0
    while at < len(data):
        length = _sequence_length(data[at])
        if length == 1 and 0x80 <= data[at] <= 0xBF:
            return at
        if at + length > len(data) or any(not 0x80 <= b <= 0xBF for b in data[at + 1:at + length]):
            return at
        at += length
    return 0


class _Layout(NamedTuple):
    count: int  # the payload bytes the header counts
    consumed: int  # the payload bytes the unscrambler takes for them
    trailing: int  # bytes after those


def _layout(profile: int, data: bytes) -> _Layout:
    """What an unscrambler takes of data, refused when it would unscramble
    less than the header announces or data is no scrambled text of the
    profile."""
    size = _header_size(profile)
    if len(data) < size:
        raise VelnotraError(f"a profile-{profile} scrambled text starts with a {size}-byte "
                            f"header; the input holds {len(data)} bytes")
    if b"\0" in data[:size]:
        raise VelnotraError(f"the header holds a zero byte at offset {data.index(0)}")
    count = data[0] & 0x7F if size == 1 else export("f0252503")(data[:4])
    if count == 0:
        raise VelnotraError(f"the header counts no bytes: this is not a profile-{profile} "
                            "scrambled text" + (" (or its text was a multiple of 128 bytes, "
                                                "which a count header cannot carry)"
                                                if size == 1 else ""))
    if count > _capacity(profile):
        raise VelnotraError(f"the header announces {count} bytes, more than a length header "
                            f"carries: this is not a profile-{profile} scrambled text")
    available = len(data) - size
    if available < count:
        raise VelnotraError(f"the header announces {count} payload bytes but only "
                            f"{available} follow")
    consumed = 0
    while consumed < count:
        consumed += _sequence_length(data[size + consumed])
    if consumed > available:
        raise VelnotraError("the scrambled text ends inside its last character")
    zero = data.find(b"\0", size, size + consumed)
    if zero >= 0:
        raise VelnotraError(f"the scrambled text holds a zero byte at offset {zero}, so the "
                            "library would read less than its header announces")
    return _Layout(count, consumed, available - consumed)


def _unscramble_checked(profile: int, data: bytes, layout: _Layout,
                        passphrase: Optional[bytes]) -> bytes:
    """Unscrambles the counted part of data, whose layout has been checked."""
    end = _header_size(profile) + layout.consumed
    if profile == 0:
        # In place: the plain text, terminated after its count.
        in_place = ctypes.create_string_buffer(data[:end], end + 1)
        if export("w0819378")(passphrase, in_place) == -1:
            raise VelnotraError("profile 0 could not unscramble: no scratch memory")
        return in_place.raw[:layout.count]
    out = _convert.buffer(layout.consumed)
    if export(_UNSCRAMBLERS[profile])(data[:end], out) == -1:
        raise VelnotraError("the header counts no bytes")
    return out.raw[:layout.consumed]


def _first_loss(profile: int, data: bytes, scrambled: bytes) -> Optional[int]:
    """The byte offset of data from which its scrambled form would not come
    back, or None when it comes back whole."""
    try:
        layout = _layout(profile, scrambled)
    except VelnotraError:
        return _first_malformed(data)
    back = _unscramble_checked(profile, scrambled, layout, None)
    if layout.trailing == 0 and back == data:
        return None
    return next((i for i, (a, b) in enumerate(zip(data, back)) if a != b),
                min(len(data), len(back)))


def _fit_to_header(data: bytes, profile: int, truncate: bool, lossy: bool) -> bytes:
    capacity = _capacity(profile)
    if len(data) <= capacity or lossy:
        return data
    keep = _whole_sequences_within(data, capacity)
    if truncate:
        return data[:keep]
    longer = "; use profile 4 for longer texts" if profile in _COUNT_PROFILES else ""
    raise VelnotraError(
        f"the text is {len(data)} bytes and profile {profile}'s {_header_name(profile)} carries "
        f"at most {capacity}{longer}; pass truncate=True to scramble only the first {keep} "
        "bytes (whole characters), or lossy=True to scramble it all under a header that "
        "counts less")


def scramble(text: Text, profile: int = 4, *, truncate: bool = False,
             lossy: bool = False) -> bytes:
    """Scrambles a text with profile 1, 3 or 4 and returns header + payload.

    Profiles 1 and 3 (l0516232, v0943163) put a one-byte count header in
    front, n + 1 bytes, and carry texts of up to 127 bytes
    (COUNT_HEADER_CAPACITY); profile 4 (x0798707) a four-byte length header,
    n + 4 bytes, up to 262,143 bytes (LENGTH_HEADER_CAPACITY), its header key
    drawn from the calling thread's generator (see start()).  The library
    has no scrambler for profiles 0 and 2.

    Raises VelnotraError for an empty text, a text longer than its profile
    carries (``truncate=True`` scrambles only the whole characters that fit)
    and a text that would not unscramble to the same bytes because it is not
    well-formed UTF-8 (a stray continuation byte, a sequence cut short).
    ``lossy=True`` scrambles such texts anyway, and over-long ones whole
    under a header that holds their length modulo the header's range.
    """
    _check_profile(profile)
    data = _convert.text(text)
    if profile not in _SCRAMBLERS:
        raise VelnotraError(f"the library has no scrambler for profile {profile}, only an "
                            "unscrambler")
    if not data:
        raise VelnotraError("there is nothing to scramble: the text is empty")
    data = _fit_to_header(data, profile, truncate, lossy)
    size = _header_size(profile) + len(data)
    out = _convert.buffer(size)
    if export(_SCRAMBLERS[profile])(data, out) == -1:
        raise VelnotraError("there is nothing to scramble: the text is empty")
    scrambled = out.raw[:size]
    at = None if lossy else _first_loss(profile, data, scrambled)
    if at is not None:
        byte = f" (0x{data[at]:02x})" if at < len(data) else ""
        raise VelnotraError(f"the text is not well-formed UTF-8 at byte offset {at}{byte}: "
                            "unscrambling would not give it back exactly; pass lossy=True to "
                            "scramble it anyway")
    return scrambled


def unscramble(scrambled: Text, profile: int = 4, passphrase: Optional[Text] = None, *,
               truncate: bool = False) -> bytes:
    """Unscrambles a scrambled text (header + payload) and returns the plain bytes.

    Profiles 1 to 4 use k0250851, z0242268, n0347722 and v0850872; profile 0
    uses w0819378 and needs the passphrase (bytes or str) it was scrambled
    under.  A wrong profile or passphrase is not detected and gives other
    bytes.  The result holds the bytes the header counts; a character that
    the count ends inside is taken whole.

    Raises VelnotraError when the input is no scrambled text of the profile
    or holds less than its header announces (too short, a zero byte inside
    the counted payload, a header counting no bytes or more than 262,143),
    and when bytes follow the counted payload, which would be lost: a count
    header holds the length modulo 128.  ``truncate=True`` unscrambles only
    the counted bytes and ignores the rest.
    """
    _check_profile(profile)
    data = _convert.as_bytes(scrambled, "scrambled")
    secret = _passphrase(profile, passphrase)
    layout = _layout(profile, data)
    if layout.trailing and not truncate:
        hint = (" (a count header holds the length modulo 128: was the text longer than 127 "
                "bytes?)" if profile in _COUNT_PROFILES else "")
        raise VelnotraError(f"{layout.trailing} bytes follow the {layout.consumed} payload bytes "
                            f"the header counts and would be lost{hint}; pass truncate=True to "
                            "unscramble only the counted bytes")
    return _unscramble_checked(profile, data, layout, secret)


def _passphrase(profile: int, passphrase: Optional[Text]) -> Optional[bytes]:
    if profile != 0:
        if passphrase is not None:
            raise VelnotraError(f"only profile 0 takes a passphrase; profile {profile} has keys "
                                "of its own")
        return None
    if passphrase is None:
        raise VelnotraError("profile 0 needs the passphrase")
    return _convert.text(passphrase, "passphrase")


def write_length_header(count: int) -> bytes:
    """The four-byte length header for count (b0388011).

    Only the low 18 bits of count travel, so 0 to 262,143 come back exactly;
    anything else raises VelnotraError here.  The key is drawn from the
    calling thread's generator, so two headers for one count usually differ.
    """
    count = _convert.int32(count, "count")
    if not 0 <= count <= LENGTH_HEADER_CAPACITY:
        raise VelnotraError(f"a length header carries 0 to {LENGTH_HEADER_CAPACITY}, not {count}")
    out = _convert.buffer(4)
    export("b0388011")(count, out)
    return out.raw[:4]


def read_length_header(header: Text) -> int:
    """The count the first four bytes of header carry (f0252503).

    Nothing is rejected: a header the library did not write may read as any
    value up to 0xFFFFF.
    """
    data = _convert.as_bytes(header, "header")
    if len(data) < 4:
        raise VelnotraError(f"a length header is 4 bytes, not {len(data)}")
    return int(export("f0252503")(data[:4]))
