# Read by CTest after the discovered tests: the test that times requests runs with no other test
# beside it, so that it measures the server and not the other tests' load.
set_tests_properties(ServerLoad.PlayersAreAnsweredBesideThousandsOfIdleAndSlowConnections
  pg.ServerLoad.PlayersAreAnsweredBesideThousandsOfIdleAndSlowConnections PROPERTIES RUN_SERIAL TRUE)
