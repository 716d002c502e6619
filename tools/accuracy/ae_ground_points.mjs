// ae_ground_points.mjs: the ground points of the eclipses in the
// astronomy-engine file of anchors/ that the file itself leaves out, computed
// with that library (npm package astronomy-engine 2.1.19, MIT): for every
// lunar eclipse the point with the Moon in the zenith at its peak, and for
// every solar eclipse it calls partial (non-central ones included) the point
// of the Earth's limb nearest the shadow axis at its peak. The peaks are the
// file's own (jd_ut).
//
//   node ae_ground_points.mjs anchors/ae_eclipses_-2000_4000.csv > ae_ground_points.csv
//
// The package is not part of vantaris: tools/accuracy/make_ae_ground_points.sh
// installs it into a scratch directory and runs this. Output columns: body,
// kind, jd_ut, latitude, longitude (degrees, geodetic, east positive),
// ae_canon's rows in their order.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(process.env.AE_MODULE_DIR ? `${process.env.AE_MODULE_DIR}/` : import.meta.url);
const Astronomy = require('astronomy-engine');

// The library's own Earth: equatorial radius in km and b / a.
const EARTH_EQUATORIAL_KM = 6378.1366;
const EARTH_POLAR_RATIO = 0.996647180302104;

const time_of = (jd_ut) => Astronomy.MakeTime(jd_ut - 2451545.0);

// A vector of the equator of date, from one of J2000.
function of_date(vector, time) {
  return Astronomy.RotateVector(Astronomy.Rotation_EQJ_EQD(time), vector);
}

// The point with the Moon in the zenith.
function sublunar(time) {
  const observer = Astronomy.VectorObserver(Astronomy.GeoMoon(time), false);
  return [observer.latitude, observer.longitude];
}

// The point of the limb nearest the shadow axis (the line from the Sun
// through the Moon), in the Earth's ellipsoid made a sphere by dividing the
// polar coordinate by b / a.
function limb_point(time) {
  const moon = of_date(Astronomy.GeoMoon(time), time);
  const sun = of_date(Astronomy.GeoVector(Astronomy.Body.Sun, time, true), time);
  const km = Astronomy.KM_PER_AU;
  const o = [moon.x * km, moon.y * km, moon.z * km / EARTH_POLAR_RATIO];
  const d = [(moon.x - sun.x) * km, (moon.y - sun.y) * km, (moon.z - sun.z) * km / EARTH_POLAR_RATIO];
  const t = -(o[0] * d[0] + o[1] * d[1] + o[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const c = [o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]];
  const scale = EARTH_EQUATORIAL_KM / Math.hypot(c[0], c[1], c[2]) / km;
  const surface = new Astronomy.Vector(c[0] * scale, c[1] * scale, c[2] * scale * EARTH_POLAR_RATIO, time);
  const observer = Astronomy.VectorObserver(surface, true);
  return [observer.latitude, observer.longitude];
}

const [file] = process.argv.slice(2);
if (!file) {
  process.stderr.write('usage: node ae_ground_points.mjs AE_ECLIPSES_CSV\n');
  process.exit(2);
}
const lines = readFileSync(file, 'utf8').trimEnd().split('\n');
const columns = lines[0].split(',');
const at = (name) => {
  const index = columns.indexOf(name);
  if (index < 0) throw new Error(`${file}: no column ${name}`);
  return index;
};
const [body_at, kind_at, jd_ut_at] = [at('body'), at('kind'), at('jd_ut')];
const out = ['body,kind,jd_ut,latitude,longitude'];
for (const line of lines.slice(1)) {
  const row = line.split(',');
  const [body, kind, jd_ut] = [row[body_at], row[kind_at], row[jd_ut_at]];
  if (body !== 'lunar' && kind !== 'partial') continue;
  const time = time_of(Number(jd_ut));
  const [latitude, longitude] = body === 'lunar' ? sublunar(time) : limb_point(time);
  out.push(`${body},${kind},${jd_ut},${latitude.toFixed(3)},${longitude.toFixed(3)}`);
}
process.stdout.write(out.join('\n') + '\n');
