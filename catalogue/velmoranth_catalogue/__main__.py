"""Command line of the catalogue service.

  python3 -m velmoranth_catalogue settings                 the settings and their defaults
  python3 -m velmoranth_catalogue seed [--large N] [--now MS]
  python3 -m velmoranth_catalogue serve [--ready FILE]
  python3 -m velmoranth_catalogue account-create EMAIL NAME [--plan-days N]   (password on stdin)
  python3 -m velmoranth_catalogue account-block EMAIL [--suspend | --unblock]
  python3 -m velmoranth_catalogue plan-grant EMAIL DAYS [--plan NAME]
  python3 -m velmoranth_catalogue coupon-make CODE DAYS [--plan NAME] [--uses N]
  python3 -m velmoranth_catalogue pack-publish PACK_ID
  python3 -m velmoranth_catalogue demo                     how to sign in to the demo account
"""

import argparse
import sys
import time

from . import accounts, queries, settings as settings_module
from .db import Database, Transaction


def _connection(config):
    if not config.database.exists():
        raise SystemExit("no database at %s: run the seed first" % config.database)
    return Database(config.database).connection()


def main(argv=None):
    parser = argparse.ArgumentParser(prog="velmoranth_catalogue", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("settings")
    commands.add_parser("demo")
    seed = commands.add_parser("seed")
    seed.add_argument("--large", type=int, default=0, help="add this many generated sounds (e.g. 200000)")
    seed.add_argument("--now", type=int, default=None, help="the seed's clock in ms since 1970 (default: now)")
    seed.add_argument("--no-demo-account", action="store_true")
    serve = commands.add_parser("serve")
    serve.add_argument("--ready", help="file created once both listeners accept connections")
    create = commands.add_parser("account-create")
    create.add_argument("email")
    create.add_argument("name")
    create.add_argument("--plan-days", type=int, default=0)
    block = commands.add_parser("account-block")
    block.add_argument("email")
    group = block.add_mutually_exclusive_group()
    group.add_argument("--suspend", action="store_true")
    group.add_argument("--unblock", action="store_true")
    grant = commands.add_parser("plan-grant")
    grant.add_argument("email")
    grant.add_argument("days", type=int)
    grant.add_argument("--plan", default="Member")
    coupon = commands.add_parser("coupon-make")
    coupon.add_argument("code")
    coupon.add_argument("days", type=int)
    coupon.add_argument("--plan", default="Member")
    coupon.add_argument("--uses", type=int, default=1)
    publish = commands.add_parser("pack-publish")
    publish.add_argument("pack_id", type=int)
    args = parser.parse_args(argv)

    if args.command == "settings":
        print(settings_module.describe())
        return 0
    config = settings_module.Settings()
    if args.command == "demo":
        print("Sign in with the demo account: e-mail %s, password %s (%s)" % (
            config.demo_email, config.demo_password,
            "%d days of plan" % config.demo_plan_days if config.demo_plan_days > 0 else "no plan"))
        print("API: https://%s:%d/v1/  objects: %s" % (config.api_host, config.api_port, config.storage_origin))
        return 0
    if args.command == "seed":
        from . import seed as seeding
        now = args.now if args.now is not None else int(time.time() * 1000)
        database = seeding.seed(config, now, args.large)
        if not args.no_demo_account:
            c = database.connection()
            with Transaction(c):
                accounts.create(c, config.demo_email, "Demo", config.demo_password, config.demo_plan_days)
            print("seed: demo account %s" % config.demo_email)
        return 0
    if args.command == "serve":
        from .server import serve as run
        run(config, args.ready)
        return 0
    c = _connection(config)
    with Transaction(c):
        if args.command == "account-create":
            password = sys.stdin.readline().rstrip("\n")
            if len(password) < 8:
                raise SystemExit("the password (one line on standard input) needs at least 8 characters")
            account_id = accounts.create(c, args.email, args.name, password, args.plan_days)
            print("account %d: %s" % (account_id, args.email))
        elif args.command == "account-block":
            status = "suspended" if args.suspend else "active" if args.unblock else "blocked"
            queries.set_status(c, accounts.find(c, args.email)["id"], status)
            print("%s: %s" % (args.email, status))
        elif args.command == "plan-grant":
            if args.days < 1:
                raise SystemExit("days must be at least 1")
            expires = queries.extend_plan(c, accounts.find(c, args.email)["id"], args.plan, args.days)
            print("%s: %s until %s" % (args.email, args.plan, time.strftime("%Y-%m-%d %H:%M", time.gmtime(expires / 1000))))
        elif args.command == "coupon-make":
            code = args.code.strip().upper()
            if not 3 <= len(code) <= 40 or args.days < 1 or args.uses < 1:
                raise SystemExit("a code has 3 to 40 characters; days and uses are at least 1")
            queries.create_coupon(c, code, args.days, args.plan, args.uses)
            print("coupon %s: %d days of %s, %d uses" % (code, args.days, args.plan, args.uses))
        elif args.command == "pack-publish":
            result = queries.publish_pack(c, args.pack_id)
            if result is None:
                raise SystemExit("no pack %d" % args.pack_id)
            queries.index_sounds(c, args.pack_id)
            queries.refresh_pack_stats(c, args.pack_id)
            print("pack %d %s" % (args.pack_id, result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
