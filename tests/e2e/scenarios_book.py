"""The Address Book panel: its "Search" box switches the search options."""

from app import check
from desktop import Failure, poll


def options_picture(p):
    return p.d.grab(*p.screen.rect(p.origin("Address Book"), "Address Book", "Search Option"))


def address_book_search(ctx):
    """A click on "Search" enables the search box and options (their look
    changes); a second click brings back exactly the first look."""
    ctx.db.create()
    p = ctx.program()
    p.open_panel("Adress Book", "Address Book")
    p.settle_all()
    disabled = options_picture(p)
    p.press("Address Book", "Search")
    poll("the search options to change", lambda: options_picture(p) != disabled)
    p.shot("address_book_search")
    p.press("Address Book", "Search")
    try:
        poll("the search options to look disabled again",
             lambda: options_picture(p) == disabled)
    except Failure:
        raise Failure("the second click on Search left the options looking otherwise")
    p.toolbar_press("Adress Book")
    p.wait_windows("Base")
    check(not p.open_panels(), "a panel is open after the second press")
    p.exit()


ALL = [address_book_search]
PLACES = []
