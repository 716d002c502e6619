// vantaris: the canon of solar and lunar eclipses of any span of years from
// -2000 to +4000, computed by the C++ library built to WebAssembly
// (vantaris.wasm, beside this file). The same module runs in Node.js and in
// browsers; once its import has resolved every function is synchronous.

const wasmUrl = new URL("./vantaris.wasm", import.meta.url);

// The module's bytes: from the file in Node.js, from the page's origin in a
// browser.
async function wasmBytes() {
  if (wasmUrl.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) {
    throw new Error(`vantaris: ${wasmUrl} could not be loaded: ${response.status} ${response.statusText}`);
  }
  return response.arrayBuffer();
}

const compiled = await WebAssembly.compile(await wasmBytes());

// What the module asks of WASI: only what its C library links in for a
// message on a failure. That text is kept for the error the failure becomes.
let failureText = "";
let memory;
const wasi = {
  fd_write(fd, iovs, iovsLength, written) {
    const view = new DataView(memory.buffer);
    let count = 0;
    for (let i = 0; i < iovsLength; i++) {
      const at = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      failureText += text(at, length);
      count += length;
    }
    view.setUint32(written, count, true);
    return 0;
  },
  fd_close: () => 8, // EBADF: the module opens no file
  fd_seek: () => 8,
};

// A new instance. A call that traps (a refused span, or memory run out)
// leaves its instance's stack where it stopped, so that one is not used again.
let wasm;
function instantiate() {
  const instance = new WebAssembly.Instance(compiled, { wasi_snapshot_preview1: wasi });
  memory = instance.exports.memory;
  instance.exports._initialize();
  wasm = instance.exports;
}
instantiate();

// The module's memory as bytes, viewed anew when it has grown.
let memoryBytes = new Uint8Array(0);
function bytes() {
  if (memoryBytes.buffer !== memory.buffer) {
    memoryBytes = new Uint8Array(memory.buffer);
  }
  return memoryBytes;
}

// The module's strings are ASCII.
const decoder = new TextDecoder();
function text(at, length) {
  return decoder.decode(bytes().subarray(at, at + length));
}

// A string the module holds, up to its zero byte.
function cString(at) {
  return text(at, bytes().indexOf(0, at) - at);
}

/** The first and the last year a span may take (astronomical: 0 is 1 BC). */
export const canonFirstYear = wasm.vantaris_first_year();
export const canonLastYear = wasm.vantaris_last_year();

/** The header lines of the two files, which name their columns; without CR LF. */
export const solarHeaderLine = cString(wasm.vantaris_solar_header());
export const lunarHeaderLine = cString(wasm.vantaris_lunar_header());

// ---- Entries ----------------------------------------------------------------

// An entry comes from the module as a row of doubles, its fields in the order
// of the module's table for its kind (wasm/binding.cpp). The makers below
// read a row in that order, one field a line, and the module's tables are
// checked against them as the module loads. A field added to an entry is one
// line here, one in the module's table, one in vantaris.d.ts.

const letters = new Map();
function letterOf(code) {
  let letter = letters.get(code);
  if (letter === undefined) {
    letter = String.fromCharCode(code);
    letters.set(code, letter);
  }
  return letter;
}

// The fields both kinds begin with: the moment of greatest eclipse and gamma.
function moment(kind, r, i) {
  return {
    kind,
    year: r[i++],
    month: r[i++],
    day: r[i++],
    weekday: r[i++],
    hour: r[i++],
    minute: r[i++],
    tenth: r[i++],
    jde: r[i++],
    deltaT: r[i++],
    lunation: r[i++],
    gamma: r[i++],
    latitude: r[i++],
    longitude: r[i++],
    saros: r[i++],
    jdUt: r[i++],
  };
}
const momentWidth = Object.keys(moment("", [], 0)).length - 1;

function solarEntry(r, at) {
  const e = moment("solar", r, at);
  let i = at + momentWidth;
  e.type = letterOf(r[i++]);
  e.u = r[i++];
  e.magnitude = r[i++];
  return e;
}

function lunarEntry(r, at) {
  const e = moment("lunar", r, at);
  let i = at + momentWidth;
  e.type = letterOf(r[i++]);
  e.penumbralMagnitude = r[i++];
  e.umbralMagnitude = r[i++];
  e.penumbralSemiduration = r[i++];
  e.partialSemiduration = r[i++];
  e.totalSemiduration = r[i++];
  e.hasPartialPhase = r[i++] !== 0;
  e.hasTotalPhase = r[i++] !== 0;
  return e;
}

// A kind of entry: its maker, and the module's table for it, "name:type"
// items where the type says what the double is ("i" an integer, "n" a number,
// "b" a boolean, "c" a letter, "f" a number the entry computes, which line()
// does not take).
function kindOf(kind, make, described) {
  const fields = cString(described)
    .split(" ")
    .map((item) => {
      const [name, type] = item.split(":");
      return { name, type };
    });
  const names = fields.map((f) => f.name).join(" ");
  const made = Object.keys(make(new Float64Array(fields.length), 0))
    .slice(1)
    .join(" ");
  if (made !== names) {
    throw new Error(`vantaris: the module's ${kind} fields (${names}) are not this file's (${made})`);
  }
  return { kind, make, fields };
}
const solarKind = kindOf("solar", solarEntry, wasm.vantaris_solar_fields());
const lunarKind = kindOf("lunar", lunarEntry, wasm.vantaris_lunar_fields());
const rowWidth = Math.max(solarKind.fields.length, lunarKind.fields.length);

// The first count entries of a kind in rows.
function entriesOf({ make, fields }, rows, count) {
  const entries = new Array(count);
  for (let e = 0, at = 0; e < count; e++, at += fields.length) {
    entries[e] = make(rows, at);
  }
  return entries;
}

// The entries the module's last call left: { solar, lunar }.
function lastResult(result) {
  const view = new DataView(memory.buffer);
  const rowsAt = view.getUint32(result, true);
  const solarCount = view.getUint32(result + 4, true);
  const lunarCount = view.getUint32(result + 8, true);
  const solarWidth = solarKind.fields.length;
  const lunarWidth = lunarKind.fields.length;
  const rows = new Float64Array(memory.buffer, rowsAt, solarCount * solarWidth + lunarCount * lunarWidth);
  return {
    solar: entriesOf(solarKind, rows, solarCount),
    lunar: entriesOf(lunarKind, rows.subarray(solarCount * solarWidth), lunarCount),
  };
}

// ---- Arguments ------------------------------------------------------------

const intMin = -(2 ** 31);
const intMax = 2 ** 31 - 1;

// What a type error names: the value if it is a number, else its type.
function described(value) {
  return typeof value === "number" ? String(value) : value === null ? "null" : typeof value;
}

// An integer argument as the int the module takes: an integer number, or
// TypeError. Beyond the range of int it stands as the nearer bound, which the
// library refuses as any year outside the canon (or month, or day), and keeps
// its digits for the message.
function intOf(value, name) {
  if (typeof value !== "number" || !Number.isInteger(value)) {
    throw new TypeError(`vantaris: ${name} must be an integer number, not ${described(value)}`);
  }
  if (value >= intMin && value <= intMax) {
    return { value, digits: null };
  }
  return { value: value < 0 ? intMin : intMax, digits: BigInt(value).toString() };
}

// The library's message, with the digits of an argument beyond int where the
// bound that stood in for it is named.
function withDigits(message, argument, label) {
  return argument.digits === null ? message : message.replace(label + argument.value, label + argument.digits);
}

// call(name, ...arguments): the module's function, its trap turned into the
// error a JavaScript user expects, on a new instance.
function call(name, ...args) {
  failureText = "";
  try {
    return wasm[name](...args);
  } catch (trap) {
    const refusal = cString(wasm.vantaris_refusal());
    instantiate();
    if (refusal !== "") {
      throw new RangeError(refusal);
    }
    if (failureText !== "") {
      trap.message += `: ${failureText.trim()}`;
    }
    throw trap;
  }
}

// The entries of a span, from the module's function of that name.
function spanCall(name, firstYear, lastYear) {
  const first = intOf(firstYear, "firstYear");
  const last = intOf(lastYear, "lastYear");
  try {
    return lastResult(call(name, first.value, last.value));
  } catch (error) {
    if (error instanceof RangeError) {
      error.message = withDigits(withDigits(error.message, first, "first year "), last, "last year ");
    }
    throw error;
  }
}

// ---- The canon ----------------------------------------------------------------

/**
 * The solar eclipses of the years firstYear to lastYear, in the order of the
 * lines the program writes to "eclsolar.txt" for the same two answers.
 */
export function solarCanon(firstYear, lastYear) {
  return spanCall("vantaris_solar_canon", firstYear, lastYear).solar;
}

/** The lunar eclipses of a span: the lines of "ecllunar.txt". */
export function lunarCanon(firstYear, lastYear) {
  return spanCall("vantaris_lunar_canon", firstYear, lastYear).lunar;
}

/** Both canons of a span from one pass: { solar, lunar }. */
export function canon(firstYear, lastYear) {
  return spanCall("vantaris_canon", firstYear, lastYear);
}

// ---- Instants --------------------------------------------------------------------

// The entry the module's search of that name finds from an instant, or null.
// A NaN or infinite instant is the library's to refuse.
function search(name, kind, jdUt) {
  if (typeof jdUt !== "number") {
    throw new TypeError(`vantaris: jdUt must be a number, not ${described(jdUt)}`);
  }
  return lastResult(call(name, jdUt))[kind][0] ?? null;
}

/**
 * The first solar eclipse of the canon (-2000..4000) whose jdUt is strictly
 * after jdUt, a Julian day of universal time (julianDay gives one); null
 * after the last.
 */
export function nextSolarEclipse(jdUt) {
  return search("vantaris_next_solar_eclipse", "solar", jdUt);
}

/** The last solar eclipse of the canon strictly before jdUt; null before the first. */
export function previousSolarEclipse(jdUt) {
  return search("vantaris_previous_solar_eclipse", "solar", jdUt);
}

/** The first lunar eclipse of the canon strictly after jdUt; null after the last. */
export function nextLunarEclipse(jdUt) {
  return search("vantaris_next_lunar_eclipse", "lunar", jdUt);
}

/** The last lunar eclipse of the canon strictly before jdUt; null before the first. */
export function previousLunarEclipse(jdUt) {
  return search("vantaris_previous_lunar_eclipse", "lunar", jdUt);
}

/**
 * The Julian day of a moment of a date in the canon's calendar: Julian
 * before 1582 October 15, Gregorian from then on; astronomical years (0 is 1
 * BC); hour counted from midnight, in [0, 24). julianDay(2000, 1, 1, 12) is
 * 2451545.
 */
export function julianDay(year, month, day, hour = 0) {
  const y = intOf(year, "year");
  const m = intOf(month, "month");
  const d = intOf(day, "day");
  if (typeof hour !== "number") {
    throw new TypeError(`vantaris: hour must be a number, not ${described(hour)}`);
  }
  // Any int is a year the library takes; beyond int none is.
  if (y.digits !== null) {
    throw new RangeError(
      `vantaris: year ${y.digits} is outside the years julianDay takes (${intMin} to ${intMax})`,
    );
  }
  try {
    return call("vantaris_julian_day", y.value, m.value, d.value, hour);
  } catch (error) {
    if (error instanceof RangeError) {
      error.message = withDigits(withDigits(error.message, m, "month "), d, "day ");
    }
    throw error;
  }
}

// ---- Lines ----------------------------------------------------------------------

// The row line() hands the module, on the memory it lies in.
let entryRow = null;

// A field of an entry as a double of that row.
function toRow(entry, { name, type }) {
  const value = entry[name];
  switch (type) {
    case "b":
      if (typeof value !== "boolean") {
        throw new TypeError(`vantaris: ${name} must be a boolean, not ${typeof value}`);
      }
      return value ? 1 : 0;
    case "c":
      if (typeof value !== "string" || value.length !== 1 || value.charCodeAt(0) > 127) {
        throw new TypeError(`vantaris: ${name} must be one ASCII letter`);
      }
      return value.charCodeAt(0);
    case "f":
      return 0; // computed by the entry itself
    case "i":
      if (!Number.isInteger(value) || value < intMin || value > intMax) {
        throw new TypeError(`vantaris: ${name} must be an integer number, not ${value}`);
      }
      return value;
    default:
      if (typeof value !== "number") {
        throw new TypeError(`vantaris: ${name} must be a number, not ${typeof value}`);
      }
      return value;
  }
}

/**
 * The entry's line of its file, without CR LF: made from its fields by the
 * program's own formatter, so for an entry as the canon gives it byte for
 * byte the file's line.
 */
export function line(entry) {
  const kind = entry?.kind === "solar" ? solarKind : entry?.kind === "lunar" ? lunarKind : null;
  if (kind === null) {
    throw new TypeError('vantaris: line() takes an entry, whose kind is "solar" or "lunar"');
  }
  if (!Number.isInteger(entry.weekday) || entry.weekday < 0 || entry.weekday > 6) {
    throw new RangeError(`vantaris: weekday must lie in 0 to 6, not ${entry.weekday}`);
  }
  if (entryRow === null || entryRow.buffer !== memory.buffer) {
    entryRow = new Float64Array(memory.buffer, wasm.vantaris_entry_row(), rowWidth);
  }
  const { fields } = kind;
  for (let f = 0; f < fields.length; f++) {
    entryRow[f] = toRow(entry, fields[f]);
  }
  return cString(call(kind === solarKind ? "vantaris_solar_line" : "vantaris_lunar_line"));
}
