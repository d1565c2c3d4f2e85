"""stub"""
ALL = []
PLACES = []
