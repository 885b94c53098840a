// Small line icons drawn with currentColor.
const common = { width: 16, height: 16, viewBox: "0 0 16 16", fill: "none", stroke: "currentColor", strokeWidth: 1.6, strokeLinecap: "round" as const, strokeLinejoin: "round" as const, "aria-hidden": true };

export const LoopIcon = () => (
  <svg {...common}>
    <path d="M3 7a4 4 0 0 1 7-2.6L11.5 6M13 9a4 4 0 0 1-7 2.6L4.5 10" />
    <path d="M11.8 3v3h-3M4.2 13v-3h3" />
  </svg>
);

export const OneShotIcon = () => (
  <svg {...common}>
    <path d="M3 13V3l10 10H3z" />
  </svg>
);

export const DownloadIcon = () => (
  <svg {...common}>
    <path d="M8 2.5v8M4.5 7.5 8 11l3.5-3.5M3 13.5h10" />
  </svg>
);

export const DoneIcon = () => (
  <svg {...common}>
    <path d="m3.5 8.5 3 3 6-7" />
  </svg>
);

export const BellIcon = () => (
  <svg {...common}>
    <path d="M4 11.5V7a4 4 0 0 1 8 0v4.5l1 1H3l1-1zM6.5 13.5a1.5 1.5 0 0 0 3 0" />
  </svg>
);
