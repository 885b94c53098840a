"""Every failure leaves the API as {"error": {"code", "message"}} with its status."""

from fastapi import Request
from fastapi.exceptions import RequestValidationError
from fastapi.responses import JSONResponse
from starlette.exceptions import HTTPException as StarletteHTTPException


class ApiError(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status = status
        self.code = code
        self.message = message


def not_found(message="Not found."):
    return ApiError(404, "not_found", message)


def bad_request(message):
    return ApiError(400, "bad_request", message)


def plan_required(message="Downloading this needs a plan."):
    return ApiError(403, "plan_required", message)


def error_response(status, code, message, headers=None):
    return JSONResponse({"error": {"code": code, "message": message}}, status_code=status, headers=headers)


def _field(error):
    return ".".join(str(part) for part in error.get("loc", ()) if part != "body") or "request"


def install(app):
    @app.exception_handler(ApiError)
    async def api_error(request: Request, error: ApiError):
        return error_response(error.status, error.code, error.message)

    @app.exception_handler(RequestValidationError)
    async def invalid(request: Request, error: RequestValidationError):
        first = error.errors()[0] if error.errors() else {}
        if first.get("type") == "value_error.jsondecode":
            return error_response(400, "bad_request", "The request body is not valid JSON.")
        return error_response(400, "bad_request", "Invalid %s: %s." % (_field(first), first.get("msg", "invalid value")))

    @app.exception_handler(StarletteHTTPException)
    async def http_error(request: Request, error: StarletteHTTPException):
        codes = {404: "not_found", 405: "method_not_allowed"}
        message = {404: "Not found.", 405: "Method not allowed."}.get(error.status_code, str(error.detail))
        return error_response(error.status_code, codes.get(error.status_code, "http_error"), message)
