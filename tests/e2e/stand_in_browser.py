#!/usr/bin/python3
"""A stand-in for the user's web browser in the end-to-end test of the sign-in in the browser. The
desktop (xdg-open, by the private HOME's mimeapps.list) starts it with the URL the app asked to open.
It waits until the test lets it go on (the file GO exists), then does what the user does in a browser
on the local provisioning service's sign-in page: loads the page, submits its "signin" form and
follows the redirects up to the velumi: URL, which it hands to the desktop (xdg-open) as a browser
does with a scheme it does not handle itself. What it saw goes to the JSON file LOG.

Usage: stand_in_browser.py --log LOG --go GO --ca CA_PEM URL
"""

import argparse
import html.parser
import json
import os
import ssl
import subprocess
import sys
import time
import urllib.parse
import urllib.request


class Forms(html.parser.HTMLParser):
    """The forms of a page: {id: (action, {name: value})} of their hidden inputs."""

    def __init__(self):
        super().__init__()
        self.forms = {}
        self._current = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "form":
            self._current = attrs.get("id", "")
            self.forms[self._current] = (attrs.get("action", ""), {})
        elif tag == "input" and self._current is not None and attrs.get("name"):
            self.forms[self._current][1][attrs["name"]] = attrs.get("value", "")

    def handle_endtag(self, tag):
        if tag == "form":
            self._current = None


class StopAtOtherSchemes(urllib.request.HTTPRedirectHandler):
    """Follows http(s) redirects; a redirect to another scheme ends the browsing with its URL."""

    class Left(Exception):
        def __init__(self, url):
            super().__init__(url)
            self.url = url

    def http_error_302(self, req, fp, code, msg, headers):
        location = urllib.parse.urljoin(req.full_url, headers.get("Location", ""))
        if urllib.parse.urlsplit(location).scheme not in ("http", "https"):
            raise self.Left(location)
        return super().http_error_302(req, fp, code, msg, headers)

    http_error_301 = http_error_303 = http_error_307 = http_error_302


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--go", required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("url")
    args = parser.parse_args()
    record = {"opened": args.url}

    def save():
        # Whole or not at all: the test reads it meanwhile.
        with open(args.log + ".new", "w") as log:
            json.dump(record, log)
        os.replace(args.log + ".new", args.log)

    save()
    deadline = time.monotonic() + 120
    while not os.path.exists(args.go) and time.monotonic() < deadline:
        time.sleep(0.1)

    try:
        context = ssl.create_default_context(cafile=args.ca)
        opener = urllib.request.build_opener(urllib.request.HTTPSHandler(context=context), StopAtOtherSchemes())
        with opener.open(args.url, timeout=30) as answer:
            page = answer.read().decode()
            page_url = answer.geturl()
        forms = Forms()
        forms.feed(page)
        action, fields = forms.forms["signin"]
        try:
            opener.open(urllib.parse.urljoin(page_url, action), data=urllib.parse.urlencode(fields).encode(),
                        timeout=30)
            record["error"] = "the sign-in page did not redirect to another scheme"
        except StopAtOtherSchemes.Left as left:
            record["redirect"] = left.url
            started = time.monotonic()
            handed = subprocess.run(["xdg-open", left.url], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    timeout=120)
            record["handler_seconds"] = round(time.monotonic() - started, 2)
            record["handler_status"] = handed.returncode
            record["handler_output"] = handed.stdout.decode(errors="replace")
    except Exception as error:  # the test reads it from the log
        record["error"] = repr(error)
    save()
    return 0


if __name__ == "__main__":
    sys.exit(main())
