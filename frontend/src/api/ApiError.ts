// Every backend failure reaches the views as an ApiError: the HTTP status (0 when no answer came),
// the server's error code or a local one, and the text shown to the user.
export class ApiError extends Error {
  override name = "ApiError";
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

export const NETWORK_MESSAGE = "Can't reach Velmoranth. Check your internet connection and try again.";
export const BAD_RESPONSE_MESSAGE = "The server sent an invalid response.";

export function networkError(): ApiError {
  return new ApiError(0, "network", NETWORK_MESSAGE);
}

// An answer that is not what the operation needs; the status is the answer's own when it had no
// JSON at all, else 500 as for a sign-in answer without a token.
export function badResponse(status = 500): ApiError {
  return new ApiError(status, "bad_response", BAD_RESPONSE_MESSAGE);
}
