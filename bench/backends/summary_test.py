"""The side-by-side reports set each build against its own toolkit's floor: a GTK 4 shell measured
against the GTK 3 floor (or the other way round) would put a wrong figure in the README without
anything looking amiss. Each fixture's toolkits differ enough that any cross-wiring shows."""

import argparse
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "startup"))
sys.path.insert(0, str(HERE.parent / "bridge"))
import backends_bench  # noqa: E402
import bridge_bench  # noqa: E402
import startup_bench  # noqa: E402

# Start-up in ms per program, three rounds each; the other figures scale with it.
STARTUP = {"gtk3 floor": [500, 520, 480], "gtk3 shell": [450, 468, 432],
           "gtk4 floor": [800, 832, 768], "gtk4 shell": [1000, 1040, 960]}


def figures(ms):
    return {"startup_ms": ms, "requested_ms": ms * 0.9, "page_load_ms": ms * 0.1, "pss_mb": ms / 2,
            "uss_mb": ms / 4, "rss_mb": ms, "idle_cpu_s": ms / 1e5, "idle_cpu_fine_s": ms / 1e5,
            "steady_cpu_s": ms / 1e6}


def startup_results():
    return {name: [figures(ms) for ms in values] for name, values in STARTUP.items()}


def row(text, first_cell):
    """The cells of the markdown row that starts with first_cell."""
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip("|").split("|")]
        if cells[0] == first_cell:
            return cells
    raise AssertionError(f"no row {first_cell!r} in\n{text}")


def pairs_args(**extra):
    values = dict(shell=None, floor=None, raw=None, also=[],
                  pair=[["gtk3", "shell3", "floor3"], ["gtk4", "shell4", "floor4"]])
    values.update(extra)
    return argparse.Namespace(**values)


class StartupReport(unittest.TestCase):
    def test_each_shell_runs_and_is_set_against_its_own_floor(self):
        programs = startup_bench.programs_of(pairs_args(), "http://127.0.0.1:1/")
        self.assertEqual([(name, command, floor) for name, command, _, floor in programs], [
            ("gtk3 floor", ["floor3", "http://127.0.0.1:1/"], None), ("gtk3 shell", ["shell3"], "gtk3 floor"),
            ("gtk4 floor", ["floor4", "http://127.0.0.1:1/"], None), ("gtk4 shell", ["shell4"], "gtk4 floor")])
        text = startup_bench.report(programs, startup_results(), 3, ["gtk3", "gtk4"])
        for name, ratio in (("gtk3 shell", "0.90×"), ("gtk4 shell", "1.25×"), ("gtk4 floor", "1.00×")):
            cells = row(text, name)
            self.assertEqual((cells[2], cells[4], cells[6]), (ratio, ratio, ratio), name)
        self.assertEqual(row(text, "gtk4 shell / gtk3 shell")[1], "2.22×")
        self.assertEqual(row(text, "gtk4 floor / gtk3 floor")[1], "1.60×")

    def test_a_single_build_and_a_build_before_a_change_keep_their_names(self):
        programs = startup_bench.programs_of(pairs_args(shell="s", floor="f", pair=[], also=["before=b"]), "u")
        self.assertEqual([(name, floor) for name, _, _, floor in programs],
                         [("floor", None), ("shell", "floor"), ("before", "floor")])


class BackendsSummary(unittest.TestCase):
    def test_every_figure_against_its_own_toolkit_and_gtk4_against_gtk3(self):
        bridge = {"rounds": 2, "calls": 10,
                  "mean_us": {"gtk3 raw": 100.0, "gtk3 bridge": 110.0, "gtk4 raw": 200.0, "gtk4 bridge": 300.0},
                  "round_means_us": {"gtk3 raw": [100, 100], "gtk3 bridge": [110, 110],
                                     "gtk4 raw": [200, 200], "gtk4 bridge": [300, 300]}}
        memory = {"rounds": 1, "settle": 5.0, "window": 10.0, "results": {
            "gtk3 floor": [{"ui": {"mem": {"Pss": 10, "Uss": 5}, "threads": {"main": 1.0}}}],
            "gtk3 shell": [{"ui": {"mem": {"Pss": 20, "Uss": 8}, "threads": {}},
                            "sandbox": {"mem": {"Pss": 1, "Uss": 1}, "threads": {}}}],
            "gtk4 floor": [{"ui": {"mem": {"Pss": 30, "Uss": 12}, "threads": {}}}],
            "gtk4 shell": [{"ui": {"mem": {"Pss": 40, "Uss": 16}, "threads": {}}}]}}
        text = backends_bench.summary({"rounds": 3, "results": startup_results()}, memory, bridge)
        self.assertEqual(row(text, "exec → main page's load event")[1:],
                         ["500 ms", "450 ms", "0.90×", "800 ms", "1000 ms", "1.25×", "2.22×"])
        self.assertEqual(row(text, "USS, whole tree, 15 s after load")[1:],
                         ["125 MB", "112 MB", "0.90×", "200 MB", "250 MB", "1.25×", "2.22×"])
        self.assertEqual(row(text, "page call round trip (mean of the calls; floor: raw script message)")[1:],
                         ["100.0 µs", "110.0 µs", "1.10×", "200.0 µs", "300.0 µs", "1.50×", "2.73×"])
        self.assertEqual(row(text, "ui")[1:], ["10 / 5, 1.0 ms", "20 / 8, 0.0 ms", "30 / 12, 0.0 ms", "40 / 16, 0.0 ms"])
        # A process only one program has is shown as absent in the others, not as zero.
        self.assertEqual(row(text, "sandbox")[1:], ["—", "1 / 1, 0.0 ms", "—", "—"])


class TheFiguresChoose(unittest.TestCase):
    def test_each_gate_against_the_gtk3_shell_and_what_holds_the_package_back(self):
        # (GTK 4 shell's start-up, USS and CPU after load as multiples of the GTK 3 shell's; the verdict)
        cases = [
            ((1.05, 1.1, 2.0), True, "every figure matches"),
            ((1.06, 1.0, 1.0), False, "held back by: start-up"),
            ((1.0, 1.2, 2.5), False, "held back by: USS, CPU in the 10 s after load"),
        ]
        for (start, uss, cpu), all_met, verdict in cases:
            with self.subTest(start=start, uss=uss, cpu=cpu):
                results = startup_results()
                for i, base in enumerate(results["gtk3 shell"]):
                    results["gtk4 shell"][i] = dict(base, startup_ms=base["startup_ms"] * start,
                                                    uss_mb=base["uss_mb"] * uss,
                                                    idle_cpu_fine_s=base["idle_cpu_fine_s"] * cpu)
                line, met = backends_bench.choice({"rounds": 3, "results": results})
                self.assertEqual(met, all_met)
                self.assertIn(verdict, line)
                self.assertIn(f"start-up {backends_bench.times(start)}", line)
                # The line is in the summary.
                text = backends_bench.summary({"rounds": 3, "results": results}, None, None)
                self.assertIn(line, text)


class BridgeReport(unittest.TestCase):
    def test_each_bridge_against_the_raw_round_trip_of_its_own_toolkit(self):
        args = pairs_args(rounds=2, calls=2, warmup=0)
        args.also_names = []
        programs = bridge_bench.programs_of(args)
        self.assertEqual([(name, mode, floor) for name, _, mode, floor in programs], [
            ("gtk3 raw", "raw", None), ("gtk3 bridge", "bridge", "gtk3 raw"),
            ("gtk4 raw", "raw", None), ("gtk4 bridge", "bridge", "gtk4 raw")])
        times = {"gtk3 raw": [0.1] * 4, "gtk3 bridge": [0.11] * 4, "gtk4 raw": [0.2] * 4, "gtk4 bridge": [0.3] * 4}
        means = {name: [t[0]] * 2 for name, t in times.items()}
        lines = bridge_bench.report(programs, times, means, args).splitlines()
        ratios = {line.split()[1]: line.split()[-3:] for line in lines if line.startswith("ratio ")}
        self.assertEqual(ratios, {"gtk3": ["1.10", "1.10", "1.10"], "gtk4": ["1.50", "1.50", "1.50"]})
        across = [line.split() for line in lines if "/ gtk3 bridge per round" in line]
        self.assertEqual(across[0][7], "2.727")


if __name__ == "__main__":
    unittest.main()
