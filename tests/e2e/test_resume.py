"""A run left by quitting goes on at the next start exactly where it was, and
once finished it is a record whose replay verifies from the labyrinth's start."""
import glob
import os
import subprocess

from harness import check, play_content, wait_for, walk_to_the_goal


def test_a_run_quit_goes_on_at_the_next_start_and_is_a_record(ctx):
    content = play_content(ctx)
    unfinished = os.path.join(content, "Replays", "unfinished.qrp")
    game = ctx.start(content)
    game.key("Return", "Return")
    game.told("start")
    game.key_down("Up")
    try:
        wait_for(lambda: any(float(t["z"]) < 4.5 for t in game.trace.lines("tick")[-3:]), 10, "the player part-way")
    finally:
        game.key_up("Up")
    game.key("Left", hold=0.3)   # a heading of its own
    game.quit()
    last = game.trace.lines("tick")[-1]
    check(os.path.exists(unfinished), "the run kept as it was left", "0-first-menu.png")

    game = ctx.start(content)
    resumed = game.trace.wait("resume")[0]
    for key in ("ticks", "ms", "x", "z", "yaw"):
        check(resumed[key] == last["n" if key == "ticks" else key], "resumed with %s as left: %r, %r" % (key, resumed, last),
              "0-first-menu.png")
    check(not game.trace.lines("screen", 0) or game.trace.lines("screen")[-1]["name"] == "menu",
          "the main menu over the run", "0-first-menu.png")
    game.key("Escape")
    first = game.told("tick")
    check(int(first["n"]) == int(last["n"]) + 1 and int(first["ms"]) > int(last["ms"]), "the time goes on: %r" % first,
          "0-first-menu.png")
    check(all(first[key] == last[key] for key in ("x", "z", "yaw")), "the same place and heading: %r, %r" % (first, last),
          "0-first-menu.png")
    game.key("Right", hold=0.3)
    walk_to_the_goal(game, "1-solved")
    check(not os.path.exists(unfinished), "the finished run no longer kept", "1-solved.png")
    game.quit()
    check(not os.path.exists(unfinished), "nothing kept at a quit without a run", "1-solved.png")

    replays = glob.glob(os.path.join(content, "Replays", "*.qrp"))
    check(len(replays) == 1, "the best run's replay: %r" % replays, "1-solved.png")
    command = ctx.runner.command() + ["--replay", ctx.runner.path(replays[0]), "--verify"]
    result = subprocess.run(command, cwd=content, env=ctx.runner.env, capture_output=True, text=True, timeout=120)
    check(result.returncode == 0 and "as recorded" in result.stdout,
          "the resumed run's replay verified: %d %r" % (result.returncode, result.stdout), "1-solved.png")
