"""Requests served side by side: each borrows its own database connection for its whole life."""

import asyncio

import httpx


def test_concurrent_requests(page):
    async def run():
        async with httpx.AsyncClient(base_url=page.service.api, verify=page.service.ca, headers=page.headers()) as http:
            paths = ["/v1/samples?category=Drums&sort=name", "/v1/me", "/v1/home", "/v1/library", "/v1/packs/1"] * 8
            return await asyncio.gather(*(http.get(p) for p in paths))

    answers = asyncio.run(run())
    assert [a.status_code for a in answers] == [200] * len(answers)
