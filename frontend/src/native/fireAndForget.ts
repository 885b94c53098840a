// For native calls a view does not wait for: a failure still shows up in the page's console.
export function fireAndForget(operation: string, call: Promise<unknown>): void {
  call.catch((error: unknown) => {
    console.error(`Velmoranth: ${operation} failed`, error);
  });
}
