// The sound list's speed in the real web view: a list of 10,000 sounds must keep only the rows in
// view plus six on each side in the document, and a new page of 100 rows appended near its end
// should render within one 60 Hz frame. Figures are read against references measured in the
// same run: a render of the same list unchanged, and the web view's own frame interval.
import { flushSync } from "react-dom";
import { mountSoundList, syntheticSounds } from "../../frontend/src/views/list/benchMount";

const ROW = 56;
const OVERSCAN = 6;
const START = 10_000;
const PAGE = 100;
const PAGES = 30;

interface Result {
  ok: boolean;
  checks: { name: string; ok: boolean; detail: string }[];
  figures: Record<string, number[]>;
}

const result: Result = { ok: true, checks: [], figures: {} };
const frame = () => new Promise<number>((resolve) => requestAnimationFrame((t) => resolve(t)));
const check = (name: string, ok: boolean, detail = "") => {
  result.checks.push({ name, ok, detail });
  result.ok &&= ok;
};
const figure = (name: string, value: number) => (result.figures[name] ??= []).push(value);

// The rows in the document against the rows the scroller shows: those in view plus six each side.
// A busy machine may take a few frames to follow a scroll: the check waits up to two seconds.
async function windowCheck(scroller: HTMLElement, count: number, where: string) {
  const until = performance.now() + 2000;
  while (!windowHolds(scroller, count).ok && performance.now() < until) await frame();
  const seen = windowHolds(scroller, count);
  check(`${where}: the rows in view plus ${OVERSCAN} each side are in the document, no more`, seen.ok, seen.detail);
  check(`${where}: the list counts every row`, scroller.dataset.count === String(count), `data-count ${scroller.dataset.count}`);
}

function windowHolds(scroller: HTMLElement, count: number): { ok: boolean; detail: string } {
  const rows = [...scroller.querySelectorAll<HTMLElement>("[data-role=sound-row]")];
  const indices = rows.map((r) => Number(r.dataset.soundId) - 1).sort((a, b) => a - b);
  const box = scroller.getBoundingClientRect();
  const head = scroller.querySelector<HTMLElement>(".sound-head")?.getBoundingClientRect().height ?? 0;
  const inView = rows
    .filter((r) => {
      const b = r.getBoundingClientRect();
      return b.bottom > box.top + head && b.top < box.bottom;
    })
    .map((r) => Number(r.dataset.soundId) - 1);
  const first = Math.min(...inView), last = Math.max(...inView);
  const want: number[] = [];
  for (let i = Math.max(0, first - OVERSCAN); i <= Math.min(count - 1, last + OVERSCAN); i++) want.push(i);
  return {
    ok: inView.length > 0 && JSON.stringify(indices) === JSON.stringify(want),
    detail:
      `${rows.length} rows (${indices[0]}..${indices[indices.length - 1]}), in view ${first}..${last}, scroller ${scroller.clientHeight} px high`,
  };
}

async function settle() {
  await frame();
  await frame();
}

async function run() {
  window.addEventListener("error", (e) => check("no error in the page", false, String(e.message)));
  const element = document.getElementById("bench")!;
  const all = syntheticSounds(START + PAGE * PAGES);
  const mounted = mountSoundList(element, all.slice(0, START));
  await settle();
  const scroller = mounted.scroller();
  if (scroller === null) {
    check("the list is mounted", false, element.innerHTML.slice(0, 300));
    return;
  }
  check("the list is mounted", true, `${scroller.clientWidth}x${scroller.clientHeight}`);

  await windowCheck(scroller, START, "at the top");
  for (const fraction of [0.5, 1]) {
    scroller.scrollTop = fraction * (scroller.scrollHeight - scroller.clientHeight);
    scroller.dispatchEvent(new Event("scroll"));
    await settle();
    await windowCheck(scroller, START, fraction === 1 ? "at the end" : "in the middle");
  }

  // The web view's frame interval, idle.
  let last = await frame();
  for (let i = 0; i < 60; i++) {
    const now = await frame();
    figure("reference: frame interval (ms)", now - last);
    last = now;
  }

  let length = START;
  for (let page = 0; page < PAGES; page++) {
    // At the end of the list, where a new page arrives.
    scroller.scrollTop = scroller.scrollHeight;
    scroller.dispatchEvent(new Event("scroll"));
    await settle();

    // The same list again (a new array of the same sounds): what any render of it costs.
    let t0 = performance.now();
    flushSync(() => mounted.show(all.slice(0, length)));
    void scroller.scrollHeight;
    figure("reference: render of the same list unchanged, to layout (ms)", performance.now() - t0);
    await settle();

    // A new page: 100 rows more.
    length += PAGE;
    t0 = performance.now();
    flushSync(() => mounted.show(all.slice(0, length)));
    void scroller.scrollHeight;
    figure("append of 100 rows, render to layout (ms)", performance.now() - t0);
    await frame();
    void scroller.scrollHeight;
    figure("append of 100 rows, to the next frame (ms)", performance.now() - t0);
    await frame();
  }
  await windowCheck(scroller, length, `after ${PAGES} pages`);
  void ROW;
}

run()
  .catch((e) => check("the benchmark ran", false, String(e)))
  .finally(() => {
    (window as unknown as { benchResult: Result }).benchResult = result;
  });
