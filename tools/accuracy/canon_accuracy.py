"""Compare the eclipse canon with NASA's Five Millennium Canons.

Reads the two canon files that vantaris writes ("eclsolar.txt", "ecllunar.txt") and
the compact catalogue extracts of the Five Millennium Canon of Solar Eclipses (5MCSE)
and of Lunar Eclipses (5MCLE), pairs each canon line with a catalogue eclipse by the
time of greatest eclipse, and measures the differences.

Standard library only.
"""

import bisect
import csv
import math
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Sequence, Tuple

MINUTES_PER_DAY = 1440.0

SOLAR_HEADER = "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma    u    E Phase"
LUNAR_HEADER = ("  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma PhPU   PhU   TTl"
                " TPU TU")

WEEKDAYS = ("Su", "Mo", "Tu", "We", "Th", "Fr", "Sa")

# The catalogue extracts, column for column.
SOLAR_CATALOGUE_COLUMNS = (
    "cat", "year", "month", "day", "td", "jd_td", "delta_t", "jd_ut", "ut_date", "ut",
    "luna", "k", "saros", "type", "gamma", "mag")
LUNAR_CATALOGUE_COLUMNS = (
    "cat", "year", "month", "day", "td", "jd_td", "delta_t", "jd_ut", "ut_date", "ut",
    "luna", "k", "saros", "type", "gamma", "pen_mag", "umb_mag", "sd_pen", "sd_par",
    "sd_tot")

# Regimes of the canon's Delta T model, by epoch (decimal year of the JDE).
ERAS = ("before 948", "948–1620", "1620–2004", "after 2004")


class CanonFormatError(ValueError):
    """A file that is not a canon file as vantaris writes it."""


class CatalogueFormatError(ValueError):
    """A catalogue file whose columns or values are not those of the known extracts."""


# ---------------------------------------------------------------------------
# Calendar


def jdn_from_date(year: int, month: int, day: int) -> int:
    """Julian day number of a civil date, astronomical year numbering.

    Julian calendar before 1582 October 15, Gregorian from that day on (the canon's
    rule: JDN 2299161 is 1582 October 15).
    """
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    jdn = day + (153 * m + 2) // 5 + 365 * y + y // 4
    if (year, month, day) < (1582, 10, 15):
        return jdn - 32083
    return jdn - y // 100 + y // 400 - 32045


def decimal_year(jd: float) -> float:
    """Epoch of a Julian day in Julian years from J2000.0, as the Delta T model takes it."""
    return (jd - 2451545.0) / 365.25 + 2000.0


def era_of(jde: float) -> str:
    """The Delta T regime that the canon uses at this JDE."""
    y = decimal_year(jde)
    if y > 2004.0:
        return ERAS[3]
    if y >= 948.0 and y < 1620.0:
        return ERAS[1]
    if y < 948.0:
        return ERAS[0]
    return ERAS[2]


def year_to_lunation(year: int) -> int:
    """Lunation number at which the canon starts a year: (year - 1900) * 12.3685, truncated."""
    return int((float(year) - 1900.0) * 12.3685)


# ---------------------------------------------------------------------------
# Canon files


@dataclass
class CanonLine:
    body: str            # "solar" or "lunar"
    line_no: int         # 1-based line number in its file
    text: str            # the line without CR LF
    year: int            # UT civil date, astronomical year
    month: int
    day: int
    ut_jd: float         # UT of the printed date and time, Julian day
    jde: float           # JDE column, dynamical time (printed to 0.001 d)
    delta_t_min: float   # ET-UT column, minutes (0.1 min)
    lunation: float      # Meeus N column: k, or k + 0.5 for a lunar eclipse
    gamma: float
    kind: str            # solar: T A H t a p; lunar: N (penumbral), P (partial), T (total)
    u: Optional[float] = None            # solar only
    magnitude: Optional[float] = None    # solar partial: its magnitude; lunar: penumbral
    umbral_magnitude: Optional[float] = None
    sd_pen: Optional[float] = None       # lunar semidurations, minutes
    sd_par: Optional[float] = None
    sd_tot: Optional[float] = None


def _field_ok(text: str, kind: str) -> bool:
    body = text.lstrip(" ")
    if kind == "z":          # zero-padded unsigned integer, "%02d" or "%1d"
        return text.isdigit()
    if kind == "w":          # weekday name
        return text in WEEKDAYS
    if body.startswith("-"):
        body = body[1:]
    if kind == "i":          # "%Nd" or "%N.0f": right-aligned integer
        return body.isdigit()
    whole, dot, frac = body.partition(".")   # kind "fD": D decimals
    return dot == "." and whole.isdigit() and frac.isdigit() and len(frac) == int(kind[1:])


def _parse_layout(line: str, pos: int, layout: Sequence, out: Dict[str, str]) -> int:
    """Walk a fixed-column layout: literals and (name, width, kind) fields."""
    for item in layout:
        if isinstance(item, str):
            if line[pos:pos + len(item)] != item:
                raise ValueError(f"expected {item!r} in column {pos + 1}")
            pos += len(item)
            continue
        name, width, kind = item
        text = line[pos:pos + width]
        if len(text) != width or not _field_ok(text, kind):
            raise ValueError(f"bad {name} field {text!r} in columns {pos + 1}-{pos + width}")
        out[name] = text
        pos += width
    return pos


_PREFIX = (
    ("year", 5, "i"), "/", ("month", 2, "z"), "/", ("day", 2, "z"), " ",
    ("weekday", 2, "w"), " ", ("hour", 2, "z"), ":", ("minute", 2, "z"), ".",
    ("tenth", 1, "z"), " ", ("jde", 11, "f3"), " ", ("delta_t", 5, "f1"), " ",
    ("lunation", 8, "f1"))


def parse_canon_line(line: str, body: str, line_no: int = 0) -> CanonLine:
    """One record line of "eclsolar.txt" (body "solar") or "ecllunar.txt" ("lunar")."""
    f: Dict[str, str] = {}
    pos = _parse_layout(line, 0, _PREFIX, f)
    year, month, day = int(f["year"]), int(f["month"]), int(f["day"])
    hour, minute, tenth = int(f["hour"]), int(f["minute"]), int(f["tenth"])
    if not (1 <= month <= 12 and 1 <= day <= 31 and hour <= 23 and minute <= 59):
        raise ValueError("date or time out of range")
    jdn = jdn_from_date(year, month, day)
    if WEEKDAYS[(jdn + 1) % 7] != f["weekday"]:
        raise ValueError(f"weekday {f['weekday']} does not fit the date")
    lunation = float(f["lunation"])
    rec = CanonLine(
        body=body, line_no=line_no, text=line, year=year, month=month, day=day,
        ut_jd=jdn - 0.5 + (hour * 60 + minute + tenth / 10.0) / MINUTES_PER_DAY,
        jde=float(f["jde"]), delta_t_min=float(f["delta_t"]), lunation=lunation,
        gamma=0.0, kind="")
    frac = f["lunation"][-1]
    if body == "solar":
        if frac != "0":
            raise ValueError("a solar line has a whole lunation number")
        pos = _parse_layout(line, pos, (" ", ("gamma", 6, "f3"), " ", ("u", 6, "f3"), " "), f)
        kind = line[pos:pos + 1]
        if kind not in ("T", "A", "H", "t", "a", "p"):
            raise ValueError(f"bad type letter {kind!r} in column {pos + 1}")
        pos += 1
        if kind == "p":
            pos = _parse_layout(line, pos, (" ", ("magnitude", 5, "f3")), f)
            rec.magnitude = float(f["magnitude"])
        rec.u = float(f["u"])
    elif body == "lunar":
        if frac != "5":
            raise ValueError("a lunar line has a lunation number ending in .5")
        pos = _parse_layout(line, pos, (
            " ", ("gamma", 5, "f2"), " ", ("pen_mag", 5, "f3"), " ", ("umb_mag", 6, "f3"),
            " ", ("sd_pen", 3, "i")), f)
        kind = "N"
        if len(line) > pos:
            pos = _parse_layout(line, pos, (" ", ("sd_par", 3, "i")), f)
            kind = "P"
            rec.sd_par = float(f["sd_par"])
        if len(line) > pos:
            pos = _parse_layout(line, pos, (" ", ("sd_tot", 2, "i")), f)
            kind = "T"
            rec.sd_tot = float(f["sd_tot"])
        rec.magnitude = float(f["pen_mag"])
        rec.umbral_magnitude = float(f["umb_mag"])
        rec.sd_pen = float(f["sd_pen"])
    else:
        raise ValueError(f"unknown body {body!r}")
    if pos != len(line):
        raise ValueError(f"unexpected text from column {pos + 1}")
    rec.gamma = float(f["gamma"])
    rec.kind = kind
    return rec


def read_canon(path: str, body: str) -> List[CanonLine]:
    """All record lines of a canon file; CanonFormatError if it is not one vantaris wrote."""
    with open(path, "rb") as fh:
        data = fh.read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        raise CanonFormatError(f"{path}: not a {body} canon file: not plain ASCII") from None
    header = SOLAR_HEADER if body == "solar" else LUNAR_HEADER
    lines = text.split("\n")
    if lines[-1] != "":
        raise CanonFormatError(f"{path}:{len(lines)}: not a {body} canon line: no CR LF at "
                               "the end of the file")
    records = []
    for no, line in enumerate(lines[:-1], start=1):
        where = f"{path}:{no}: not a {body} canon line"
        if not line.endswith("\r") or "\r" in line[:-1]:
            raise CanonFormatError(f"{where}: the line does not end with CR LF")
        line = line[:-1]
        if no == 1 and line == header:
            continue
        try:
            records.append(parse_canon_line(line, body, no))
        except ValueError as exc:
            raise CanonFormatError(f"{where}: {exc}") from None
    return records


# ---------------------------------------------------------------------------
# Catalogues


@dataclass
class CatalogueEclipse:
    body: str
    cat: str
    line_no: int
    year: int             # TD calendar year
    jd_td: float
    jd_ut: float
    delta_t: float        # seconds
    k: float              # canon lunation value: k, or k + 0.5 for a lunar eclipse
    type: str             # the catalogue's type code (T, Tm, A+, Nx, ...)
    gamma: float
    magnitude: float      # solar: eclipse magnitude; lunar: penumbral magnitude
    umbral_magnitude: Optional[float] = None
    sd_pen: Optional[float] = None
    sd_par: Optional[float] = None
    sd_tot: Optional[float] = None

    @property
    def kind(self) -> str:
        """The classes the canon can tell: solar T, T+/-, A, A+/-, H, P; lunar N, P, T."""
        if self.body == "solar" and self.type[:2] in ("T+", "T-", "A+", "A-"):
            return self.type[0] + "+/-"
        return self.type[0]


def read_catalogue(path: str) -> Tuple[str, List[CatalogueEclipse]]:
    """Read a 5MCSE or 5MCLE extract; returns ("solar" or "lunar", rows).

    The header must be exactly that of one of the two extracts.
    """
    with open(path, newline="", encoding="ascii", errors="strict") as fh:
        try:
            reader = csv.reader(fh)
            header = tuple(next(reader, ()))
            if header == SOLAR_CATALOGUE_COLUMNS:
                body = "solar"
            elif header == LUNAR_CATALOGUE_COLUMNS:
                body = "lunar"
            else:
                raise CatalogueFormatError(
                    f"{path}: unknown catalogue columns {','.join(header) or '(none)'}; "
                    f"expected the 5MCSE extract ({','.join(SOLAR_CATALOGUE_COLUMNS)}) or the "
                    f"5MCLE extract ({','.join(LUNAR_CATALOGUE_COLUMNS)})")
            rows = []
            for row in reader:
                if not row:
                    continue
                if len(row) != len(header):
                    raise CatalogueFormatError(
                        f"{path}:{reader.line_num}: {len(row)} fields, expected {len(header)}")
                rows.append(_catalogue_row(body, dict(zip(header, row)), reader.line_num, path))
        except UnicodeDecodeError:
            raise CatalogueFormatError(f"{path}: not an ASCII catalogue file") from None
    return body, rows


def _opt(value: str) -> Optional[float]:
    return float(value) if value.strip() else None


def _catalogue_row(body: str, r: Dict[str, str], line_no: int, path: str) -> CatalogueEclipse:
    try:
        e = CatalogueEclipse(
            body=body, cat=r["cat"], line_no=line_no, year=int(r["year"]),
            jd_td=float(r["jd_td"]), jd_ut=float(r["jd_ut"]), delta_t=float(r["delta_t"]),
            k=float(r["k"]), type=r["type"], gamma=float(r["gamma"]),
            magnitude=float(r["mag"] if body == "solar" else r["pen_mag"]))
        if body == "lunar":
            e.umbral_magnitude = float(r["umb_mag"])
            e.sd_pen, e.sd_par, e.sd_tot = _opt(r["sd_pen"]), _opt(r["sd_par"]), _opt(r["sd_tot"])
    except ValueError as exc:
        raise CatalogueFormatError(f"{path}:{line_no}: bad value: {exc}") from None
    valid = ("T", "A", "H", "P") if body == "solar" else ("N", "P", "T")
    if e.type[:1] not in valid:
        raise CatalogueFormatError(f"{path}:{line_no}: unknown {body} eclipse type {e.type!r}")
    if not all(math.isfinite(v) for v in (e.jd_td, e.jd_ut, e.k, e.gamma, e.magnitude)):
        raise CatalogueFormatError(f"{path}:{line_no}: a value is not a finite number")
    return e


# ---------------------------------------------------------------------------
# Matching


@dataclass
class Span:
    """The stretch both sides cover: years first..last (TD) and lunations k_first..k_last-1."""
    first_year: int
    last_year: int
    k_first: int
    k_last: int

    @property
    def jd_start(self) -> float:
        return jdn_from_date(self.first_year, 1, 1) - 0.5

    @property
    def jd_end(self) -> float:
        return jdn_from_date(self.last_year + 1, 1, 1) - 0.5

    def holds(self, jd_td: float, lunation: float) -> bool:
        return (self.jd_start <= jd_td < self.jd_end
                and self.k_first <= math.floor(lunation) < self.k_last)


def run_span(first_year: int, last_year: int,
             catalogue: Sequence[CatalogueEclipse] = ()) -> Span:
    """The span of a canon run for these years, cut to the years the catalogue covers."""
    first, last = first_year, last_year
    if catalogue:
        first = max(first, min(e.year for e in catalogue))
        last = min(last, max(e.year for e in catalogue))
    return Span(first, last, year_to_lunation(first_year), year_to_lunation(last_year + 1))


@dataclass
class Match:
    pairs: List[Tuple[CanonLine, CatalogueEclipse]] = field(default_factory=list)
    missed: List[CatalogueEclipse] = field(default_factory=list)      # catalogue only
    spurious: List[CanonLine] = field(default_factory=list)           # canon only
    outside: int = 0              # canon lines or catalogue rows outside the span
    lunation_disagreements: List[Tuple[CanonLine, CatalogueEclipse]] = field(
        default_factory=list)

    @property
    def catalogue_count(self) -> int:
        return len(self.pairs) + len(self.missed)


def match_eclipses(canon: Sequence[CanonLine], catalogue: Sequence[CatalogueEclipse],
                   span: Span, window_days: float = 0.5) -> Match:
    """Pair canon lines with catalogue eclipses by the TD of greatest eclipse.

    A canon line takes the nearest catalogue eclipse whose TD lies within window_days of
    its JDE; each catalogue eclipse is taken at most once (a nearer claimant wins). Eclipses
    of one kind are at least a lunation apart, so the window decides nothing but the
    canon's own error. The lunation numbers of a pair are compared as a check.
    """
    cat = sorted(catalogue, key=lambda e: e.jd_td)
    times = [e.jd_td for e in cat]
    claim: Dict[int, Tuple[float, CanonLine]] = {}
    unclaimed: List[CanonLine] = []
    for line in canon:
        i = bisect.bisect_left(times, line.jde)
        best = None
        for j in (i - 1, i):
            if 0 <= j < len(cat):
                d = abs(cat[j].jd_td - line.jde)
                if d <= window_days and (best is None or d < best[0]):
                    best = (d, j)
        if best is None:
            unclaimed.append(line)
            continue
        d, j = best
        if j in claim:
            if claim[j][0] <= d:
                unclaimed.append(line)
                continue
            unclaimed.append(claim[j][1])
        claim[j] = (d, line)

    result = Match()
    for j, e in enumerate(cat):
        if j in claim:
            line = claim[j][1]
            if span.holds(e.jd_td, e.k):
                result.pairs.append((line, e))
                if line.lunation != e.k:
                    result.lunation_disagreements.append((line, e))
            else:
                result.outside += 1
        elif span.holds(e.jd_td, e.k):
            result.missed.append(e)
        else:
            result.outside += 1
    for line in sorted(unclaimed, key=lambda c: c.jde):
        if span.holds(line.jde, line.lunation):
            result.spurious.append(line)
        else:
            result.outside += 1
    result.pairs.sort(key=lambda p: p[1].jd_td)
    return result


# ---------------------------------------------------------------------------
# Statistics


def median(values: Sequence[float]) -> float:
    s = sorted(values)
    n = len(s)
    if n == 0:
        return math.nan
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2.0


def percentile(values: Sequence[float], p: float) -> float:
    """Nearest-rank percentile: the smallest value with at least p % of the values at or below."""
    s = sorted(values)
    if not s:
        return math.nan
    rank = max(1, math.ceil(p / 100.0 * len(s)))
    return s[rank - 1]


@dataclass
class Summary:
    n: int
    median: float        # of the signed differences
    p95_abs: float       # 95th percentile of the absolute differences
    extreme: float       # the difference of largest magnitude, with its sign


def summarize(diffs: Sequence[float]) -> Summary:
    absd = [abs(d) for d in diffs]
    return Summary(len(diffs), median(diffs), percentile(absd, 95.0),
                   max(diffs, key=abs) if diffs else math.nan)


def time_differences(pairs: Sequence[Tuple[CanonLine, CatalogueEclipse]]) -> Dict[str, List]:
    """Per pair, canon minus catalogue, in minutes: UT, TD (the JDE column) and ΔT.

    Also the era of the canon's ΔT model and the epoch (decimal year) of each pair.
    """
    out: Dict[str, List] = {"era": [], "year": [], "ut": [], "td": [], "delta_t": []}
    for c, e in pairs:
        out["era"].append(era_of(c.jde))
        out["year"].append(decimal_year(e.jd_td))
        out["ut"].append((c.ut_jd - e.jd_ut) * MINUTES_PER_DAY)
        out["td"].append((c.jde - e.jd_td) * MINUTES_PER_DAY)
        out["delta_t"].append(c.delta_t_min - e.delta_t / 60.0)
    return out


def other_ut_day(c: CanonLine, e: CatalogueEclipse) -> bool:
    """Whether the canon dates greatest eclipse on another UT civil day than the catalogue."""
    return math.floor(c.ut_jd + 0.5) != math.floor(e.jd_ut + 0.5)


def era_table(pairs: Sequence[Tuple[CanonLine, CatalogueEclipse]]
              ) -> List[Tuple[str, Dict[str, Summary], int]]:
    """Per era of the ΔT model, then for all pairs: summaries of "ut", "td" and "delta_t",
    and the number of pairs dated on another UT day."""
    d = time_differences(pairs)
    other = [other_ut_day(c, e) for c, e in pairs]
    keys = ("ut", "td", "delta_t")
    rows = []
    for era in ERAS + ("all",):
        sel = [i for i, e in enumerate(d["era"]) if era in (e, "all")]
        rows.append((era, {k: summarize([d[k][i] for i in sel]) for k in keys},
                     sum(other[i] for i in sel)))
    return rows


def quantity_differences(pairs: Sequence[Tuple[CanonLine, CatalogueEclipse]]
                         ) -> List[Tuple[str, Summary]]:
    """γ, magnitudes and (lunar) semidurations, canon minus catalogue, where both have them."""
    if not pairs:
        return []
    body = pairs[0][0].body
    names = [("γ", "gamma")]
    if body == "solar":
        names.append(("magnitude (partial eclipses)", "magnitude"))
    else:
        names += [("penumbral magnitude", "magnitude"), ("umbral magnitude", "umbral_magnitude"),
                  ("penumbral semiduration, min", "sd_pen"),
                  ("partial semiduration, min", "sd_par"),
                  ("total semiduration, min", "sd_tot")]
    rows = []
    for label, attr in names:
        diffs = []
        for c, e in pairs:
            a, b = getattr(c, attr), getattr(e, attr)
            if body == "solar" and attr == "magnitude" and e.kind != "P":
                continue
            if a is not None and b is not None:
                diffs.append(a - b)
        rows.append((label, summarize(diffs)))
    return rows


SOLAR_CANON_KINDS = ("T", "A", "H", "t", "a", "p")
SOLAR_CATALOGUE_KINDS = ("T", "T+/-", "A", "A+/-", "H", "P")
LUNAR_KINDS = ("N", "P", "T")
NONE = "none"


def type_table(match: Match) -> Tuple[Tuple[str, ...], Tuple[str, ...], Dict[Tuple[str, str], int]]:
    """Counts of (canon kind, catalogue kind); NONE stands for the side with no eclipse."""
    body = (match.pairs[0][0].body if match.pairs else
            match.spurious[0].body if match.spurious else
            match.missed[0].body if match.missed else "solar")
    rows = SOLAR_CANON_KINDS if body == "solar" else LUNAR_KINDS
    cols = SOLAR_CATALOGUE_KINDS if body == "solar" else LUNAR_KINDS
    counts: Dict[Tuple[str, str], int] = {}
    for c, e in match.pairs:
        counts[(c.kind, e.kind)] = counts.get((c.kind, e.kind), 0) + 1
    for e in match.missed:
        counts[(NONE, e.kind)] = counts.get((NONE, e.kind), 0) + 1
    for c in match.spurious:
        counts[(c.kind, NONE)] = counts.get((c.kind, NONE), 0) + 1
    return rows + (NONE,), cols + (NONE,), counts


AGREEING_SOLAR_KINDS = {("T", "T"), ("A", "A"), ("H", "H"), ("t", "T+/-"), ("a", "A+/-"),
                        ("p", "P")}


def kinds_agree(canon_kind: str, catalogue_kind: str, body: str) -> bool:
    if body == "lunar":
        return canon_kind == catalogue_kind
    return (canon_kind, catalogue_kind) in AGREEING_SOLAR_KINDS
