// The backend API's origin, compiled into the page by the build (CMake's VELMORANTH_API_BASE).
declare const __VELMORANTH_API_BASE__: string;

export const apiBase: string = __VELMORANTH_API_BASE__.replace(/\/$/, "");
