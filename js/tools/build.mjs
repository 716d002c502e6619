// npm run build: lib/vantaris.wasm from the project's own C++ sources, and
// the page in site/. No network and no package from the registry: clang with
// the wasm32-wasi target and WASI's C and C++ libraries (Debian: clang-14
// lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
// libclang-rt-14-dev-wasm32).
//
// The module holds what the C++ library vantaris_api holds, as CMakeLists.txt
// puts it together: the rooms timescale, lunar, text and geography, the canon
// room's records, and api/canon.cpp, with wasm/ over the public header. The
// rooms' sources are read from their vantaris_room() lines, and each room is
// reached through forwarding headers, as CMake makes them.
//
//   node tools/build.mjs            (CLANG names the compiler; default clang-14, else clang)
import { execFile } from "node:child_process";
import { cp, mkdir, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { availableParallelism } from "node:os";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
const js = dirname(dirname(fileURLToPath(import.meta.url)));
const root = dirname(js);
const build = join(js, "build");

// The library's rooms, and the sources of each that it takes (null: all).
const libraryRooms = { timescale: null, lunar: null, text: null, geography: null, canon: ["records.cpp"] };

// The flags every object is built with. The arithmetic is exact as in every
// other build: plain doubles, no contraction into fused multiply-adds.
// -fexceptions only lets a throw compile: wasm/thrown.cpp is what a throw
// does here.
const flags = [
  "--target=wasm32-wasi",
  "-std=c++20",
  "-O2",
  "-ffp-contract=off",
  "-fno-fast-math",
  "-fexceptions",
  "-Wall",
  "-Wextra",
  "-Wpedantic",
  "-Wconversion",
  "-Wshadow",
  `-ffile-prefix-map=${root}=.`,
];

async function roomSources(room) {
  const lists = await readFile(join(root, "CMakeLists.txt"), "utf8");
  const found = lists.match(
    new RegExp(`vantaris_room\\(${room}\\s+SOURCES\\s+([^)]*?)(?:\\s+LINKS\\s[^)]*)?\\)`),
  );
  if (!found) {
    throw new Error(`build: no vantaris_room(${room} SOURCES ...) in CMakeLists.txt`);
  }
  const sources = found[1].split(/\s+/).filter(Boolean);
  const wanted = libraryRooms[room] ?? sources;
  for (const source of wanted) {
    if (!sources.includes(source)) {
      throw new Error(`build: ${room}/${source} is not among the room's sources in CMakeLists.txt`);
    }
  }
  return wanted.map((source) => join(root, room, source));
}

// "<room>/<name>.hpp" for each of the room's headers, in build/rooms/<room>.
async function forwardingHeaders(room) {
  const dir = join(build, "rooms", room, room);
  await mkdir(dir, { recursive: true });
  for (const name of await readdir(join(root, room))) {
    if (name.endsWith(".hpp")) {
      await writeFile(join(dir, name), `#include "${join(root, room, name)}"\n`);
    }
  }
  return `-I${join(build, "rooms", room)}`;
}

// -D definitions of the project's version, as CMakeLists.txt gives them to
// api/canon.cpp, which checks the header's against them. The package's
// version is the same.
async function projectVersion() {
  const lists = await readFile(join(root, "CMakeLists.txt"), "utf8");
  const found = lists.match(/^project\(vantaris VERSION (\d+)\.(\d+)\.(\d+)/m);
  if (!found) {
    throw new Error("build: CMakeLists.txt has no project(vantaris VERSION ...)");
  }
  const [, major, minor, patch] = found;
  const { version } = JSON.parse(await readFile(join(js, "package.json"), "utf8"));
  if (version !== `${major}.${minor}.${patch}`) {
    throw new Error(`build: package.json's version ${version} is not the project's ${major}.${minor}.${patch}`);
  }
  return [
    `-DVANTARIS_PROJECT_VERSION_MAJOR=${major}`,
    `-DVANTARIS_PROJECT_VERSION_MINOR=${minor}`,
    `-DVANTARIS_PROJECT_VERSION_PATCH=${patch}`,
  ];
}

async function compiler() {
  for (const name of [process.env.CLANG, "clang-14", "clang"].filter(Boolean)) {
    try {
      await run(name, ["--version"]);
      return name;
    } catch {
      // the next one
    }
  }
  throw new Error(
    "build: no clang found (Debian: apt-get install clang-14 lld-14 wasi-libc " +
      "libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32)",
  );
}

// Runs the jobs, at most width at a time.
async function inParallel(jobs, width) {
  const running = new Set();
  for (const job of jobs) {
    const started = job().finally(() => running.delete(started));
    running.add(started);
    if (running.size >= width) {
      await Promise.race(running);
    }
  }
  await Promise.all(running);
}

async function compile(clang, preprocessor, source) {
  const object = join(build, "objects", `${relative(root, source).replaceAll("/", "_")}.o`);
  const { stderr } = await run(clang, [...flags, ...preprocessor, "-c", source, "-o", object]);
  process.stderr.write(stderr);
  return object;
}

async function main() {
  const clang = await compiler();
  await rm(build, { recursive: true, force: true });
  await mkdir(join(build, "objects"), { recursive: true });
  const preprocessor = [...(await projectVersion()), `-I${join(root, "include")}`, `-I${js}`];
  const sources = [];
  for (const room of Object.keys(libraryRooms)) {
    preprocessor.push(await forwardingHeaders(room));
    sources.push(...(await roomSources(room)));
  }
  sources.push(join(root, "api", "canon.cpp"));
  for (const name of (await readdir(join(js, "wasm"))).sort()) {
    if (name.endsWith(".cpp")) {
      sources.push(join(js, "wasm", name));
    }
  }

  const objects = [];
  const width = Math.min(4, availableParallelism());
  await inParallel(
    sources.map((source) => async () => objects.push(await compile(clang, preprocessor, source))),
    width,
  );
  objects.sort();
  const wasm = join(js, "lib", "vantaris.wasm");
  // A reactor: no main, its exports called after _initialize.
  await run(clang, [
    "--target=wasm32-wasi",
    "-mexec-model=reactor",
    "-Wl,--strip-all",
    "-o",
    wasm,
    ...objects,
    "-lc++",
    "-lc++abi",
  ]);

  // The page: its own files, the module beside them, and the licence for the package.
  const site = join(js, "site");
  await rm(site, { recursive: true, force: true });
  await cp(join(js, "page"), site, { recursive: true });
  for (const name of ["vantaris.js", "vantaris.wasm"]) {
    await cp(join(js, "lib", name), join(site, name));
  }
  await cp(join(root, "LICENSE"), join(js, "LICENSE"));
  const size = (await readFile(wasm)).length;
  console.log(`build: lib/vantaris.wasm (${size} bytes) from ${sources.length} sources, and site/`);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
