// Fails the build unless the page's script holds exactly one copy of JUCE's bridge library: two
// copies would number their native calls alike and settle each other's promises.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const assets = join(process.argv[2], "assets");
const scripts = readdirSync(assets).filter((name) => name.endsWith(".js"));
// The minifier may quote the library's event name with any of the three quote marks.
const marker = /[`'"]__juce__invoke[`'"]/g;
let copies = 0;

for (const name of scripts) {
  copies += (readFileSync(join(assets, name), "utf8").match(marker) ?? []).length;
}

if (scripts.length !== 1 || copies !== 1) {
  console.error(`velmoranth: expected one script holding one copy of the bridge, found ${scripts.length} script(s) and ${copies} copies`);
  process.exit(1);
}
