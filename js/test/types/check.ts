// What tsc --strict accepts of vantaris.d.ts, and what it must refuse: each
// line marked as an expected error is one the types have to catch.
import {
  canon,
  canonFirstYear,
  julianDay,
  line,
  lunarCanon,
  nextLunarEclipse,
  nextSolarEclipse,
  solarCanon,
  solarHeaderLine,
  type LunarCanonEntry,
  type LunarEclipseType,
  type SolarCanonEntry,
  type SolarEclipseType,
} from "vantaris";

const solar: SolarCanonEntry[] = solarCanon(canonFirstYear, 2030);
const both = canon(2024, 2030);
const lunar: LunarCanonEntry[] = both.lunar;
const type: SolarEclipseType = solar[0].type;
const year: number = solar[0].year + lunar[0].umbralMagnitude;
const phases: boolean = lunar[0].hasPartialPhase && lunar[0].hasTotalPhase;
const text: string = line(solar[0]) + line(lunar[0]) + solarHeaderLine;
const lunarType: LunarEclipseType = lunar[0].type;
const series: number = solar[0].saros + lunar[0].saros + lunar[0].jdUt;
const point: [number, number] = [solar[0].latitude, lunar[0].longitude];
// A search gives an entry or null.
const next = nextSolarEclipse(julianDay(2027, 1, 1));
const after: number = next === null ? 0 : next.jdUt;
const nextLunar: LunarCanonEntry | null = nextLunarEclipse(julianDay(2027, 1, 1, 6.5));
for (const entry of [...both.solar, ...both.lunar]) {
  // The kind tells the two apart.
  const figure: number = entry.kind === "solar" ? entry.u : entry.penumbralMagnitude;
  void figure;
}

// @ts-expect-error a year is a number, not a string
solarCanon("2000", 2030);
// @ts-expect-error a number read as a string
const day: string = solar[0].day;
// @ts-expect-error a lunar field read off a solar entry
void solar[0].umbralMagnitude;
// @ts-expect-error a solar field read off a lunar entry
void lunarCanon(2000, 2000)[0].u;
// @ts-expect-error a search may find none
void nextSolarEclipse(0).type;
// @ts-expect-error an instant is a number
nextLunarEclipse("2460400");
// @ts-expect-error a solar letter that is no lunar type
const noLunar: LunarEclipseType = "A";
// @ts-expect-error a lunar search gives lunar entries
const wrongKind: SolarCanonEntry | null = nextLunarEclipse(0);
// @ts-expect-error a letter that is no solar type
const none: SolarEclipseType = "N";
// @ts-expect-error not an entry
line({ kind: "solar" });

void [type, year, phases, text, day, none, lunarType, series, point, after, nextLunar, noLunar, wrongKind];
