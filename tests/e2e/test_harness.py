"""The harness's own delivery of scripts to pages, with no shell: a page's poll that its page
dropped (a navigation, a crashed network process) must never take the script that the page's
next poll is there for, however soon after the drop the test queues it.

The site is served on 127.0.0.1:5250.
"""

import http.client
import json
import socket
import struct
import unittest

from harness import WAIT, Site, wait_until

PORT = 5250


class ScriptDelivery(unittest.TestCase):
    def setUp(self):
        self.site = Site(PORT)
        self.addCleanup(self.site.close)

    def poll_request(self, page):
        return f"GET /poll?page={page} HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n\r\n".encode()

    def test_a_dropped_poll_leaves_the_next_script_to_the_page_polling_again(self):
        for dropped_by in ("close", "reset"):
            with self.subTest(dropped_by):
                page = f"main-{dropped_by}"
                polls = lambda: len(self.site.requests_to(lambda r: r["path"] == f"/poll?page={page}"))
                dropped = socket.create_connection(("127.0.0.1", PORT))
                dropped.sendall(self.poll_request(page))
                wait_until(lambda: polls() == 1, what="the first poll to arrive")
                if dropped_by == "reset":
                    # As a process killed with the poll open ends it.
                    dropped.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                dropped.close()

                again = http.client.HTTPConnection("127.0.0.1", PORT, timeout=WAIT)
                self.addCleanup(again.close)
                again.request("GET", f"/poll?page={page}")
                wait_until(lambda: polls() == 2, what="the second poll to arrive")
                script_id = self.site.post(page, "return 1")

                answer = again.getresponse()
                self.assertEqual(answer.status, 200)
                self.assertEqual(json.loads(answer.read()), {"id": script_id, "source": "return 1"})


if __name__ == "__main__":
    unittest.main()
