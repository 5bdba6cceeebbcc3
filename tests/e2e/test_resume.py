"""A run left by F12 goes on at the next start where it was, and finished it
is a record whose replay verifies from the labyrinth's start."""
import glob
import os
import subprocess

from harness import check, play_content, wait_for, walk_to_the_goal


def test_a_run_quit_goes_on_at_the_next_start_and_is_a_record(ctx):
    content = play_content(ctx)
    kept = os.path.join(content, "Replays", "unfinished.qrp")
    game = ctx.start(content)
    game.key("Return", "Return")
    game.key_down("Up")
    try:
        wait_for(lambda: any(float(t["z"]) < 4.5 for t in game.trace.lines("tick")[-3:]), 10, "the player part-way")
    finally:
        game.key_up("Up")
    game.key("Left", hold=0.3)
    game.quit()
    last = game.trace.lines("tick")[-1]
    check(os.path.exists(kept), "the run kept", "0-first-menu.png")

    game = ctx.start(content)
    resumed = game.trace.wait("resume")[0]
    check(game.trace.lines("screen")[-1]["name"] == "menu", "the main menu over the run", "0-first-menu.png")
    game.key("Escape")
    first = game.told("tick")
    check(resumed["ticks"] == last["n"] and int(first["n"]) == int(last["n"]) + 1 and first["ms"] > last["ms"],
          "the time goes on: %r, %r, %r" % (last, resumed, first), "0-first-menu.png")
    check(all(first[k] == last[k] == resumed[k] for k in ("x", "z", "yaw")), "the same place and heading", "0-first-menu.png")
    game.key("Right", hold=0.3)   # about up the corridor again
    walk_to_the_goal(game, "1-solved")
    check(not os.path.exists(kept), "a finished run no longer kept", "1-solved.png")
    game.quit()
    best = glob.glob(os.path.join(content, "Replays", "*.qrp"))
    result = subprocess.run(ctx.runner.command() + ["--replay", ctx.runner.path(best[0]), "--verify"], cwd=content,
                            env=ctx.runner.env, capture_output=True, text=True, timeout=120)
    check(len(best) == 1 and result.returncode == 0, "the best run's replay verified: %r %r" % (best, result.stdout),
          "1-solved.png")
