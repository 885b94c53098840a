// A download's progress: a spinning arc before the first value (-1), else the part done.
const RADIUS = 8;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export function ringDash(progress: number): string {
  const done = Math.min(1, Math.max(0, progress)) * CIRCUMFERENCE;
  return `${done.toFixed(2)} ${CIRCUMFERENCE.toFixed(2)}`;
}

export default function ProgressRing({ progress }: { progress: number }) {
  const spinning = progress < 0;
  return (
    <svg className={spinning ? "progress-ring spinning" : "progress-ring"} data-role="progress-ring" data-progress={spinning ? -1 : Math.min(1, Math.max(0, progress))} viewBox="0 0 20 20" width="20" height="20" aria-hidden="true">
      <circle className="ring-track" cx="10" cy="10" r={RADIUS} />
      <circle className="ring-done" cx="10" cy="10" r={RADIUS} strokeDasharray={spinning ? ringDash(0.28) : ringDash(progress)} transform="rotate(-90 10 10)" />
    </svg>
  );
}
