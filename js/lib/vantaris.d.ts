// vantaris: the canon of solar and lunar eclipses of any span of years from
// -2000 to +4000. Each eclipse is one entry: the facts of its line in the
// program's canon files ("eclsolar.txt", "ecllunar.txt") as numbers.

/** The letter of a solar eclipse's type, as the solar file writes it. */
export type SolarEclipseType =
  | "T" // total
  | "A" // annular
  | "H" // hybrid (annular-total)
  | "t" // total, not central
  | "a" // annular, not central
  | "p"; // partial

/** The letter of a lunar eclipse's type, by the deepest shadow the Moon enters (NASA's letters); the lunar file writes none. */
export type LunarEclipseType =
  | "N" // penumbral
  | "P" // partial: the umbra, in part
  | "T"; // total: the umbra, wholly

/** What both kinds of entry hold: the moment of greatest eclipse, gamma, the point on the Earth under it and the saros series. */
export interface CanonEntry {
  /** Which file the entry is a line of. */
  readonly kind: "solar" | "lunar";
  /** Astronomical year of the date in universal time (0 is 1 BC), -2001 to 4000; Julian calendar before 1582 October 15, Gregorian from then on. */
  year: number;
  /** 1 to 12. */
  month: number;
  /** 1 to 31. */
  day: number;
  /** 0 Sunday to 6 Saturday. */
  weekday: number;
  /** Universal time, rounded to the nearest tenth of a minute: 0 to 23. */
  hour: number;
  /** 0 to 59. */
  minute: number;
  /** Tenth of a minute, 0 to 9. */
  tenth: number;
  /** Days: the same instant as a Julian Ephemeris Day (dynamical time). */
  jde: number;
  /** Seconds: Delta T, ET - UT (the line shows minutes). */
  deltaT: number;
  /** Lunations from the new moon of 1900 January 1: whole for a new moon, .5 for a full moon. */
  lunation: number;
  /** Earth radii, signed, positive north: least distance of the shadow's axis from the Earth's centre (solar) or of the Moon's centre from the axis of the Earth's shadow (lunar). */
  gamma: number;
  /** Degrees in [-90, 90], geodetic, north positive: for a solar eclipse the point of greatest eclipse (where the shadow's axis meets the Earth; when it misses, the point of the limb nearest it, the Sun on the horizon), for a lunar eclipse the point with the Moon in the zenith. From the canon's own instant, Delta T and gamma: docs/accuracy.md says how near. Not in the line. */
  latitude: number;
  /** Degrees in (-180, 180], east positive, of the same point; each minute by which the canon's instant errs moves it 0.25 degrees. */
  longitude: number;
  /** The saros series, in the numbering of NASA's Five Millennium Canons (solar and lunar series are counted apart); not in the line. */
  saros: number;
  /** Days: the instant of greatest eclipse as a Julian day of universal time, jde - deltaT / 86400, unrounded; what the searches and julianDay speak in. line() does not read it. */
  jdUt: number;
}

/** A solar eclipse: a line of "eclsolar.txt". */
export interface SolarCanonEntry extends CanonEntry {
  readonly kind: "solar";
  type: SolarEclipseType;
  /** Earth radii: radius of the Moon's umbral cone on the fundamental plane; negative, the umbra reaches the Earth. */
  u: number;
  /** For "p", the fraction of the Sun's diameter covered at greatest eclipse; 0 for every other type. */
  magnitude: number;
}

/** A lunar eclipse: a line of "ecllunar.txt". */
export interface LunarCanonEntry extends CanonEntry {
  readonly kind: "lunar";
  /** Agrees with hasPartialPhase and hasTotalPhase. */
  type: LunarEclipseType;
  /** Fraction of the Moon's diameter in the penumbra, above 0. */
  penumbralMagnitude: number;
  /** In the umbra; negative for a penumbral eclipse. */
  umbralMagnitude: number;
  /** Minutes: half the time in the penumbra. */
  penumbralSemiduration: number;
  /** Minutes: half the partial (umbral) phase; 0 without one. */
  partialSemiduration: number;
  /** Minutes: half the total phase; 0 without one. */
  totalSemiduration: number;
  /** The Moon reaches the umbra (the line has TPU). */
  hasPartialPhase: boolean;
  /** The Moon is wholly in the umbra (the line has TU). */
  hasTotalPhase: boolean;
}

/** Both canons of one span. */
export interface EclipseCanon {
  solar: SolarCanonEntry[];
  lunar: LunarCanonEntry[];
}

/** -2000: the first year a span may take. */
export const canonFirstYear: number;
/** 4000: the last year a span may take. */
export const canonLastYear: number;
/** The solar file's header line, which names its columns; without CR LF. */
export const solarHeaderLine: string;
/** The lunar file's header line; without CR LF. */
export const lunarHeaderLine: string;

/**
 * The solar eclipses of the years firstYear to lastYear, in the order of the
 * lines the program writes to "eclsolar.txt" for the same two answers. The
 * span follows lunation numbers, not dates: every lunation from
 * (firstYear - 1900) * 12.3685 up to, and without, (lastYear + 1 - 1900) *
 * 12.3685, both truncated toward zero.
 *
 * @throws {RangeError} a year outside -2000..4000, or firstYear after lastYear: the library's message
 * @throws {TypeError} a year that is not an integer number
 */
export function solarCanon(firstYear: number, lastYear: number): SolarCanonEntry[];

/** The lunar eclipses of a span: the lines of "ecllunar.txt". As solarCanon. */
export function lunarCanon(firstYear: number, lastYear: number): LunarCanonEntry[];

/** Both canons of a span from one pass, in about the time of the two alone. As solarCanon. */
export function canon(firstYear: number, lastYear: number): EclipseCanon;

/**
 * The entry's line of its file, without CR LF, made from its fields by the
 * program's own formatter: for an entry as the canon gives it, byte for byte
 * the file's line.
 *
 * @throws {TypeError} not an entry, or a field of the wrong type
 * @throws {RangeError} a weekday outside 0..6
 */
export function line(entry: SolarCanonEntry | LunarCanonEntry): string;

/**
 * The first solar eclipse of the canon of -2000..4000 whose jdUt is strictly
 * after jdUt, a Julian day of universal time (julianDay gives one), the same
 * entry solarCanon gives; null after the canon's last. Costs a few
 * lunations, not a span.
 *
 * @throws {RangeError} a NaN or infinite instant: the library's message
 * @throws {TypeError} an instant that is not a number
 */
export function nextSolarEclipse(jdUt: number): SolarCanonEntry | null;
/** The last solar eclipse of the canon strictly before jdUt; null before the first. As nextSolarEclipse. */
export function previousSolarEclipse(jdUt: number): SolarCanonEntry | null;
/** The first lunar eclipse of the canon strictly after jdUt; null after the last. As nextSolarEclipse. */
export function nextLunarEclipse(jdUt: number): LunarCanonEntry | null;
/** The last lunar eclipse of the canon strictly before jdUt; null before the first. As nextSolarEclipse. */
export function previousLunarEclipse(jdUt: number): LunarCanonEntry | null;

/**
 * The Julian day of a moment of a date in the canon's calendar: Julian before
 * 1582 October 15, Gregorian from then on; astronomical years (0 is 1 BC).
 * Universal time gives what jdUt and the searches take. julianDay(2000, 1, 1,
 * 12) is 2451545; julianDay(1582, 10, 4) 2299159.5, julianDay(1582, 10, 15)
 * 2299160.5.
 *
 * @param hour hours since the day's midnight, in [0, 24)
 * @throws {RangeError} a date neither calendar has (a 13th month, February 30, 1582 October 5 to 14) or an hour outside [0, 24): the library's message; a year beyond a 32-bit int
 * @throws {TypeError} a year, month or day that is not an integer number, an hour that is not a number
 */
export function julianDay(year: number, month: number, day: number, hour?: number): number;
