import { expect, test } from "vitest";
import { ApiError, badResponse, networkError } from "../../src/api/ApiError";

test.each([
  [new ApiError(404, "not_found", "Pack not found"), 404, "not_found", "Pack not found"],
  [networkError(), 0, "network", "Can't reach Velmoranth. Check your internet connection and try again."],
  [badResponse(), 500, "bad_response", "The server sent an invalid response."],
  [badResponse(204), 204, "bad_response", "The server sent an invalid response."],
])("%s carries its status, code and message", (error, status, code, message) => {
  expect(error).toBeInstanceOf(Error);
  expect(error).toBeInstanceOf(ApiError);
  expect(error.name).toBe("ApiError");
  expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  expect(String(error)).toBe(`ApiError: ${message}`);
});
