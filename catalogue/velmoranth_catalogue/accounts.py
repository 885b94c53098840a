"""Account operations shared by the seed and the command line."""

from . import queries
from .routers.auth import hasher


def create(c, email, name, password, plan_days=0, plan_name="Member"):
    account_id = queries.create_account(c, email, name, hasher.hash(password))
    if account_id is None:
        raise SystemExit("an account with the e-mail %s exists already" % email)
    if plan_days > 0:
        queries.extend_plan(c, account_id, plan_name, plan_days)
    return account_id


def find(c, email):
    row = queries.account_by_email(c, email)
    if row is None:
        raise SystemExit("no account with the e-mail %s" % email)
    return row
