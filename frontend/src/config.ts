// The backend API's origin, compiled into the page by the build (CMake's VELMORANTH_API_BASE).
declare const __VELMORANTH_API_BASE__: string;

export const apiBase: string = __VELMORANTH_API_BASE__.replace(/\/$/, "");

// Where a plan's purchase message is sent: each channel's share or compose address, to which the
// page adds the store's contact (as a path part or the "to" field) and the message, percent-encoded.
// They must stay https addresses on hosts the program's link rule lets open.
export const channelBases = {
  telegram: "https://t.me/",
  whatsapp: "https://wa.me/",
  gmail: "https://mail.google.com/mail/?view=cm&fs=1",
} as const;
