# The preview inside a window of another process: the child window fills the parent's client
# area, frames are presented into it, and the saver ends with the parent window or its process.
. "$(dirname "$0")/saver_session.sh" "$@"

timeout 60 wine helper.exe host Zephyrine.scr "$ZEPHYRINE_TRACE" /p destroy | tr -d '\r' > host.out
cat host.out
client=$(sed -n 's/^parent [0-9]* client \([0-9]*x[0-9]*\)$/\1/p' host.out)
check "the child window is a visible child of the saver's process" grep -q "child style child=1 visible=1 client $client same-process=1" host.out
check "frames are presented into it with GDI" has 'present gdi 100'
check "the preview never uses DirectDraw and allows 10 insects" bash -c "grep -q 'mode preview maxInsects=10' '$ZEPHYRINE_TRACE' && ! grep -q directdraw '$ZEPHYRINE_TRACE'"
check "the preview sees the parent's client area" has "window preview $client"
check "destroying the parent ends the saver with status 0" grep -q 'saver ended=1 code=0' host.out
check "the render thread is stopped before the end" bash -c "tr -d '\r' < '$ZEPHYRINE_TRACE' | grep -A2 'preview window destroyed' | grep -q 'render thread stopped'"

: > "$ZEPHYRINE_TRACE"
timeout 60 wine helper.exe host Zephyrine.scr "$ZEPHYRINE_TRACE" /p exit | tr -d '\r' > host.out
check "second host: presenting" grep -q presenting host.out
if await 'exit 0' 20; then
    pass "the parent's process ending without destroying its window ends the saver"
    check "the render thread is stopped there too" has 'render thread stopped'
else
    fail "the saver outlives its parent's process"
fi
finish
