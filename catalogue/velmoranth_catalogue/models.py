"""The request bodies the page sends, declared once. Types are strict (a number is not a text,
a text is not a flag) and every text has a length limit; unknown fields are refused."""

from typing import List, Optional, Union

from pydantic import BaseModel, StrictBool, StrictInt, conint, conlist, constr


def text(max_length, min_length=0):
    return constr(strict=True, min_length=min_length, max_length=max_length)


SoundId = conint(strict=True, ge=1, le=999_999_999_999)


class Body(BaseModel):
    class Config:
        extra = "forbid"


class Login(Body):
    email: text(254, 1)
    password: text(200, 1)
    deviceName: text(100) = ""


class Signup(Body):
    name: text(100, 1)
    email: text(254, 1)
    password: text(200, 8)
    deviceName: text(100) = ""
    referralCode: Optional[text(16, 4)] = None


class DownloadRequest(Body):
    auto: StrictBool = False


class DownloadLinks(Body):
    ids: conlist(SoundId, min_items=1, max_items=500)


class Follow(Body):
    kind: constr(strict=True, regex=r"^(genre|pack|category)$")
    value: text(200, 1)
    on: StrictBool


class Feedback(Body):
    kind: constr(strict=True, regex=r"^(bug|wrong_category|bad_sound|idea|other)$")
    message: text(2000) = ""
    sampleId: Optional[Union[SoundId, constr(strict=True, regex=r"^m?[1-9][0-9]{0,11}$")]] = None
    packId: Optional[SoundId] = None


class Redeem(Body):
    code: text(40, 3)


class ProductDownload(Body):
    fileId: SoundId


class Empty(Body):
    pass

